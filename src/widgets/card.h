#pragma once

#include "velmora_export.h"

#include <QFrame>

namespace velmora {

// A flat card: a rounded surface a shade apart from the page, with a fine outline, and an
// inner margin for what it holds.
class VELMORA_EXPORT Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(QWidget *parent = nullptr, int margin = 10);

    // The fill a card takes in the current scheme: lighter than the page in the light theme.
    static QColor fill();
    // Tinted cards (imported sheets) take this colour instead.
    void setTint(const QColor &tint);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_tint;
};

} // namespace velmora
