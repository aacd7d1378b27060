#pragma once

#include "velmora_export.h"

#include <QVariantAnimation>
#include <QWidget>

namespace velmora {

// An indeterminate progress ring in the primary colour; it turns while it is visible.
class VELMORA_EXPORT BusyIndicator final : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(int diameter = 40, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(m_diameter, m_diameter); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_diameter;
    QVariantAnimation m_spin;
};

} // namespace velmora
