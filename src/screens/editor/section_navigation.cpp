#include "screens/editor/section_navigation.h"

#include "widgets/color_scheme.h"
#include "widgets/icons.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

constexpr int railWidth = 96;
constexpr int barHeight = 72;
constexpr int pillWidth = 56;
constexpr int pillHeight = 32;
constexpr int glyphSize = 24;

class NavigationItem final : public QAbstractButton {
public:
    NavigationItem(const SectionNavigation::Destination &destination, QWidget *parent = nullptr) :
        QAbstractButton(parent), m_glyph(destination.glyph)
    {
        setText(destination.label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(destination.label);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return QSize(railWidth - 8, pillHeight + 4 + labelFont().pixelSize() + 12); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &scheme = ColorScheme::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetrics metrics(labelFont());
        const int contentHeight = pillHeight + 4 + metrics.height();
        const int top = (height() - contentHeight) / 2;
        const QRectF pill((width() - pillWidth) / 2.0, top, pillWidth, pillHeight);
        QPainterPath shape;
        shape.addRoundedRect(pill, pillHeight / 2.0, pillHeight / 2.0);
        if (isChecked())
            painter.fillPath(shape, scheme.secondaryContainer);
        if (underMouse() || isDown()) {
            QColor layer = scheme.onSurface;
            layer.setAlphaF(isDown() ? 0.12f : 0.08f);
            painter.fillPath(shape, layer);
        }
        if (hasFocus()) {
            painter.setPen(QPen(scheme.primary, 2));
            painter.drawPath(shape);
        }
        // The chosen destination filled, the others outlined.
        const QRectF glyph(pill.center() - QPointF(glyphSize / 2.0, glyphSize / 2.0), QSizeF(glyphSize, glyphSize));
        icons::paint(painter, glyph, m_glyph, isChecked() ? scheme.onSecondaryContainer : scheme.onSurfaceVariant,
            isChecked() ? icons::Style::Filled : icons::Style::Outlined);
        QFont label = labelFont();
        label.setWeight(isChecked() ? QFont::Bold : QFont::Medium);
        painter.setFont(label);
        painter.setPen(isChecked() ? scheme.onSurface : scheme.onSurfaceVariant);
        painter.drawText(QRect(0, int(pill.bottom()) + 4, width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
            metrics.elidedText(text(), Qt::ElideRight, width() - 4));
    }

private:
    QFont labelFont() const
    {
        QFont font = this->font();
        font.setPixelSize(12);
        return font;
    }

    QString m_glyph;
};

} // namespace

SectionNavigation::SectionNavigation(Kind kind, const QList<Destination> &destinations, QWidget *parent) :
    QWidget(parent), m_kind(kind), m_group(new QButtonGroup(this))
{
    const bool rail = kind == Kind::Rail;
    setObjectName(rail ? u"navigation-rail"_s : u"navigation-bar"_s);
    auto *layout = new QBoxLayout(rail ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(rail ? QMargins(4, 12, 4, 12) : QMargins(0, 6, 0, 6));
    layout->setSpacing(rail ? 12 : 0);
    m_group->setExclusive(true);
    int index = 0;
    for (const Destination &destination : destinations) {
        auto *item = new NavigationItem(destination);
        item->setObjectName((rail ? u"rail-"_s : u"bar-"_s) + QString::number(index));
        item->setToolTip(u"%1 (Ctrl+%2)"_s.arg(destination.label).arg(index + 1));
        m_group->addButton(item, index++);
        layout->addWidget(item, rail ? 0 : 1);
    }
    if (rail) {
        layout->addStretch(1);
        setFixedWidth(railWidth);
    } else {
        setFixedHeight(barHeight);
    }
    connect(m_group, &QButtonGroup::idClicked, this, &SectionNavigation::chosen);
}

int SectionNavigation::current() const
{
    return m_group->checkedId();
}

void SectionNavigation::setCurrent(int index)
{
    if (QAbstractButton *button = m_group->button(index))
        button->setChecked(true);
}

QList<QAbstractButton *> SectionNavigation::items() const
{
    return m_group->buttons();
}

void SectionNavigation::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = ColorScheme::current();
    QPainter painter(this);
    painter.fillRect(rect(), m_kind == Kind::Rail ? scheme.surface : scheme.surfaceContainer);
    if (m_kind == Kind::Rail)
        painter.fillRect(QRect(width() - 1, 0, 1, height()), scheme.outlineVariant);
    else
        painter.fillRect(QRect(0, 0, width(), 1), scheme.outlineVariant);
}

} // namespace velmora
