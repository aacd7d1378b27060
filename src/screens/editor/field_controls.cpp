#include "screens/editor/field_controls.h"

#include "services/sheet_session.h"
#include "widgets/flow_layout.h"
#include "widgets/text_fields.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

template<typename Field> Field *bound(Field *field, SheetSession &session, const QString &key)
{
    field->setObjectName(u"field-"_s + key);
    field->setText(session.sheet().f(key));
    QObject::connect(
        field, &Field::edited, field, [&session, key](const QString &text) { session.setField(key, text); });
    QObject::connect(&session, &SheetSession::fieldChanged, field, [field, &session, key](const QString &changed) {
        if (changed == key)
            field->setText(session.sheet().f(key));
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

} // namespace

CheckGroupField::CheckGroupField(SheetSession &session, const CheckGroup &group, QWidget *parent) :
    OutlinedField(group.label, parent),
    m_options(new QWidget),
    m_flow(new FlowLayout(m_options, optionSpacing, optionLineSpacing))
{
    setObjectName(u"checks-"_s + group.options.value(0).key);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const CheckOption &option : group.options) {
        auto *box = new QCheckBox(option.editorLabel);
        box->setObjectName(u"check-"_s + option.key);
        box->setChecked(session.sheet().c(option.key));
        box->setCursor(Qt::PointingHandCursor);
        // A click on the box or on its label: the value becomes what the box now shows.
        connect(box, &QCheckBox::clicked, this,
            [&session, key = option.key](bool checked) { session.setCheck(key, checked); });
        m_flow->addWidget(box);
    }
    connect(&session, &SheetSession::checkChanged, this, [this, &session](const QString &key) {
        if (QCheckBox *changed = box(key); changed && changed->isChecked() != session.sheet().c(key))
            changed->setChecked(session.sheet().c(key));
    });
    setEditor(m_options, [] { return false; });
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
