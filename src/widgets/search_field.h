#pragma once

#include "velmora_export.h"

#include <QLineEdit>

namespace velmora {

// A rounded search box with a leading magnifier and a clear button. Escape clears it.
class VELMORA_EXPORT SearchField final : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchField(const QString &hint, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(420, 44); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyStyle();
};

} // namespace velmora
