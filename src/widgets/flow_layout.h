#pragma once

#include "velmora_export.h"

#include <QLayout>
#include <QList>

#include <functional>

namespace velmora {

// Items left to right, wrapping onto new lines when the width runs out. The width of each
// item follows a rule of the available width when one is set (two fields a line from 760
// up, one below), else its own size hint. Lines may be centred.
class VELMORA_EXPORT FlowLayout final : public QLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr, int horizontalSpacing = 10, int verticalSpacing = 10);
    ~FlowLayout() override;

    using WidthRule = std::function<int(int availableWidth)>;
    void setItemWidthRule(WidthRule rule);
    void setCentered(bool centered);

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_horizontalSpacing;
    int m_verticalSpacing;
    WidthRule m_rule;
    bool m_centered = false;
};

} // namespace velmora
