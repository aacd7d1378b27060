#include "screens/editor/field_controls.h"

#include "services/sheet_session.h"
#include "widgets/color_scheme.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/text_fields.h"

#include <QCheckBox>
#include <QPainter>
#include <QVBoxLayout>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

template<typename Field> Field *bound(Field *field, SheetSession &session, const QString &key)
{
    field->setObjectName(u"field-"_s + key);
    field->setText(session.sheet().field(key));
    QObject::connect(
        field, &Field::edited, field, [&session, key](const QString &text) { session.setField(key, text); });
    QObject::connect(&session, &SheetSession::fieldChanged, field, [field, &session, key](const QString &changed) {
        if (changed == key)
            field->setText(session.sheet().field(key));
    });
    return field;
}

} // namespace

namespace fields {

TextField *line(SheetSession &session, const QString &key, const QString &label)
{
    return bound(new TextField(label), session, key);
}

TextArea *area(SheetSession &session, const QString &key, const QString &label, int lines)
{
    return bound(new TextArea(label, lines, lines), session, key);
}

QWidget *flowing(std::function<int(int)> rule)
{
    auto *widget = new QWidget;
    auto *layout = new FlowLayout(widget, 10, 10);
    layout->setItemWidthRule(std::move(rule));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    widget->setSizePolicy(policy);
    return widget;
}

int twoColumnsFrom760(int available)
{
    return available >= 760 ? (available - 10) / 2 : available;
}

int threeColumnsFrom800(int available)
{
    return available >= 800 ? (available - 20) / 3 : available;
}

int threeColumnsFrom700(int available)
{
    return available >= 700 ? (available - 20) / 3 : available;
}

} // namespace fields

void fields::nameWithin(QWidget &card, const QString &context)
{
    card.setAccessibleName(context);
    for (OutlinedField *field : card.findChildren<OutlinedField *>()) {
        if (field->editor())
            field->editor()->setAccessibleName(field->label() + u", "_s + context);
    }
}

FiveFieldsCard::FiveFieldsCard(
    SheetSession &session, const QString &prefix, int row, const QList<FieldLabel> &columns, QWidget *parent) :
    Card(parent, 10)
{
    setObjectName(u"card-"_s + prefix + QString::number(row));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget *grid = fields::flowing(fields::threeColumnsFrom800);
    for (const FieldLabel &column : columns)
        grid->layout()->addWidget(fields::line(session, cellKey(prefix, row, column.key), column.label));
    layout->addWidget(grid);
}

namespace {

constexpr int optionSpacing = 10;
constexpr int optionLineSpacing = 4;
constexpr int boxSide = 18;
constexpr int boxGap = 8;

// A tick box drawn in the theme's colours, which the style's own box does not follow in the
// dark theme; a click anywhere on it, label included, toggles it.
class OptionBox final : public QCheckBox {
public:
    explicit OptionBox(const QString &text) : QCheckBox(text) { setAttribute(Qt::WA_Hover); }

    QSize sizeHint() const override
    {
        return QSize(boxSide + boxGap + fontMetrics().horizontalAdvance(text()) + 2,
            std::max(boxSide, fontMetrics().height()) + 6);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &scheme = ColorScheme::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(1, (height() - boxSide) / 2.0, boxSide, boxSide);
        if (underMouse() || isDown() || hasFocus()) {
            QColor layer = isChecked() ? scheme.primary : scheme.onSurface;
            layer.setAlphaF(isDown() ? 0.16f : hasFocus() ? 0.12f : 0.08f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(layer);
            painter.drawEllipse(box.center(), boxSide * 0.9, boxSide * 0.9);
        }
        const QColor accent = isEnabled() ? scheme.primary : scheme.onSurfaceVariant;
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            painter.drawRoundedRect(box, 2, 2);
            painter.setFont(icons::font(boxSide - 2));
            painter.setPen(scheme.onPrimary);
            painter.drawText(box, Qt::AlignCenter, u"check"_s);
        } else {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(scheme.onSurfaceVariant, 2));
            painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 2, 2);
        }
        painter.setPen(scheme.onSurface);
        painter.setFont(font());
        painter.drawText(QRect(int(box.right()) + boxGap, 0, width() - boxSide - boxGap, height()),
            Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

} // namespace

CheckGroupField::CheckGroupField(SheetSession &session, const CheckGroup &group, QWidget *parent) :
    OutlinedField(group.label, parent),
    m_options(new QWidget),
    m_flow(new FlowLayout(m_options, optionSpacing, optionLineSpacing))
{
    setObjectName(u"checks-"_s + group.name);
    // The frame's padding is all the room around the options; a style's margins would change
    // with the style, after the height was reckoned.
    m_flow->setContentsMargins(0, 0, 0, 0);
    // Not Fixed: a fixed height is the size hint's, reckoned at whatever width the frame had
    // then, and a row that wraps at the width it gets would be cut off.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const CheckOption &option : group.options) {
        auto *box = new OptionBox(option.editorLabel);
        box->setObjectName(u"check-"_s + option.key);
        box->setChecked(session.sheet().isChecked(option.key));
        box->setCursor(Qt::PointingHandCursor);
        // A click on the box or on its label: the value becomes what the box now shows.
        connect(box, &QCheckBox::clicked, this,
            [&session, key = option.key](bool checked) { session.setCheck(key, checked); });
        // The frame looks focused while one of its options has the focus, and only then.
        box->installEventFilter(this);
        m_flow->addWidget(box);
    }
    connect(&session, &SheetSession::checkChanged, this, [this, &session](const QString &key) {
        if (QCheckBox *changed = box(key); changed && changed->isChecked() != session.sheet().isChecked(key))
            changed->setChecked(session.sheet().isChecked(key));
    });
    setEditor(m_options, [] { return false; });
}

bool CheckGroupField::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched != m_options && (type == QEvent::FocusIn || type == QEvent::FocusOut))
        update();
    // The options' sizes settle once they are polished and shown: the height the layouts keep
    // for this frame must follow, or a wrapped row would be cut off.
    if (watched == m_options && type == QEvent::LayoutRequest)
        updateGeometry();
    return OutlinedField::eventFilter(watched, event);
}

QCheckBox *CheckGroupField::box(const QString &key) const
{
    return m_options->findChild<QCheckBox *>(u"check-"_s + key, Qt::FindDirectChildrenOnly);
}

int CheckGroupField::editorHeight() const
{
    return m_flow->heightForWidth(std::max(1, width() - 2 * horizontalPadding));
}

int CheckGroupField::heightForWidth(int width) const
{
    return labelBand + 2 * verticalPadding + m_flow->heightForWidth(std::max(1, width - 2 * horizontalPadding));
}

QSize CheckGroupField::sizeHint() const
{
    const int width = std::max(this->width(), 200);
    return QSize(200, heightForWidth(width));
}

QSize CheckGroupField::minimumSizeHint() const
{
    return QSize(120, heightForWidth(std::max(width(), 120)));
}

} // namespace velmora
