/*
 * Shows one assessed item as a card: its numbered text painted by hand, plus three controls for
 * score, priority and notes that write into the SheetSession. RowLayout places the controls and
 * records where paintEvent draws the text and the earlier score. It chooses the wide one-line
 * arrangement or the stacked compact one by the row's width, with RowColumns working out the wide
 * columns. showEntry copies the session's entry into the controls and the earlier-score text. It
 * runs at construction, on entryChanged for this item and after setEarlierScore.
 */
#include "screens/editor/assessment_row.h"

#include "models/progress.h"
#include "services/sheet_session.h"
#include "widgets/choice_field.h"
#include "widgets/color_scheme.h"
#include "widgets/text_fields.h"

#include <QAbstractButton>
#include <QLayout>
#include <QPainter>

namespace velmora {

using namespace Qt::StringLiterals;

RowColumns RowColumns::forInnerWidth(int inner, int earlierWidth)
{
    // The fixed widths and three gaps are taken off first, and the earlier column counts only when
    // present, with its own gap. The rest is split in two, notes taking the odd pixel: with a
    // fixed part of 300, inner 701 leaves 401, giving item 200 and notes 201.
    const int earlier = earlierWidth > 0 ? earlierWidth + gap : 0;
    const int fixed = scoreWidth + earlier + priorityWidth + 3 * gap;
    // A width below the fixed part clamps shared to 0, so item and notes get zero width rather
    // than a negative one.
    const int shared = std::max(0, inner - fixed);
    RowColumns columns {};
    columns.itemX = 0;
    columns.itemWidth = shared / 2;
    columns.scoreX = columns.itemWidth + gap;
    columns.earlierX = columns.scoreX + scoreWidth + gap;
    // With no earlier column, earlier is 0 and earlierX equals priorityX, which is harmless since
    // nothing is drawn there.
    columns.priorityX = columns.scoreX + scoreWidth + gap + earlier;
    columns.notesX = columns.priorityX + priorityWidth + gap;
    columns.notesWidth = shared - columns.itemWidth;
    return columns;
}

int RowColumns::earlierWidthFor(const QFont &font)
{
    // The widest it can be: a score of 5 down by four.
    return QFontMetrics(font).horizontalAdvance(u"prima 5 · \u22124"_s) + 4;
}

namespace {

constexpr int compactScoreWidth = 88;

} // namespace

// Wide: text, score, priority and notes on one line, top-aligned. Compact (a section
// narrower than 760): the text, 10 below it the two selectors side by side, 8 below them
// the notes at full width, each control with its own label.
class RowLayout final : public QLayout {
public:
    // The layout owns the three items and frees them in its destructor, while addChildWidget keeps
    // the widgets children of the row.
    RowLayout(AssessmentRow *row, OutlinedField *score, OutlinedField *priority, OutlinedField *notes) :
        QLayout(row), m_row(row), m_score(score), m_priority(priority), m_notes(notes)
    {
        setContentsMargins(0, 0, 0, 0);
        // In this order, which is also the Tab order.
        for (QWidget *widget :
            { static_cast<QWidget *>(score), static_cast<QWidget *>(priority), static_cast<QWidget *>(notes) }) {
            addChildWidget(widget);
            m_items.append(new QWidgetItem(widget));
        }
    }
    ~RowLayout() override { qDeleteAll(m_items); }

    // Adds back the card's inset on both sides, so the test is on the section's full width rather
    // than on the inner width.
    static bool compactFor(int inner) { return inner + 2 * RowColumns::inset < RowColumns::wideFrom; }

    // The three items are fixed at construction: any item added later is deleted, and takeAt hands
    // nothing out.
    void addItem(QLayoutItem *item) override { delete item; }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int) override { return nullptr; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // Height comes from a dry run of arrange, which measures without moving anything.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    // The hint assumes a width of 600; the real height follows from heightForWidth.
    QSize sizeHint() const override { return QSize(600, heightForWidth(600)); }
    QSize minimumSize() const override { return QSize(120, 0); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // Keeps the text's first line level with the selectors' values.
    static int textOffset() { return OutlinedField::labelBand + OutlinedField::verticalPadding + 2; }

    int arrange(const QRect &rect, bool apply) const
    {
        const int inner = rect.width();
        const bool compact = compactFor(inner);
        // Only an applying pass touches the labels; the controls show their own labels only in the
        // compact form.
        if (apply) {
            for (OutlinedField *field : { m_score, m_priority, m_notes })
                field->setLabelShown(compact);
        }
        const auto place = [&](QWidget *widget, int x, int y, int width, int height) {
            if (apply)
                widget->setGeometry(rect.x() + x, rect.y() + y, width, height);
        };
        const auto placeText = [&](int x, int y, int width, int height) {
            if (apply)
                m_row->m_textRect = QRect(rect.x() + x, rect.y() + y, width, height);
        };
        const auto placeEarlier = [&](int x, int width) {
            if (apply) {
                m_row->m_earlierX = rect.x() + x;
                m_row->m_earlierWidth = width;
            }
        };
        // The earlier column exists only while there is earlier text, and it is then given its
        // widest possible width.
        const int earlierWidth = m_row->m_earlierText.isEmpty() ? 0 : RowColumns::earlierWidthFor(m_row->earlierFont());
        const int selectorHeight = m_score->sizeHint().height();
        if (!compact) {
            const RowColumns columns = RowColumns::forInnerWidth(inner, earlierWidth);
            // The text is measured at the item column's width, so a narrower column wraps into
            // more lines and makes the row taller.
            const int textHeight = m_row->textHeight(columns.itemWidth);
            const int notesHeight = m_notes->sizeHint().height();
            placeText(columns.itemX, textOffset(), columns.itemWidth, textHeight);
            place(m_score, columns.scoreX, 0, RowColumns::scoreWidth, selectorHeight);
            placeEarlier(columns.earlierX, earlierWidth);
            place(m_priority, columns.priorityX, 0, RowColumns::priorityWidth, selectorHeight);
            place(m_notes, columns.notesX, 0, columns.notesWidth, notesHeight);
            // The row is as tall as its tallest part: the offset text, the selectors or the notes.
            return std::max({ textOffset() + textHeight, selectorHeight, notesHeight });
        }
        int y = 0;
        const int textHeight = m_row->textHeight(inner);
        placeText(0, y, inner, textHeight);
        y += textHeight + 10;
        // On very narrow rows the selectors shrink to the inner width.
        const int scoreWidth = std::min(compactScoreWidth, inner);
        const int priorityWidth = std::min(RowColumns::priorityWidth, inner);
        place(m_score, 0, y, scoreWidth, selectorHeight);
        // The earlier score beside the score's selector, the priority after it when all fits.
        const int earlier = earlierWidth > 0 ? earlierWidth + RowColumns::gap : 0;
        placeEarlier(scoreWidth + RowColumns::gap, earlierWidth);
        // The priority sits after the score and the earlier text when all three fit; otherwise it
        // drops to a line of its own, one gap lower, and y then moves past both selector lines.
        if (scoreWidth + RowColumns::gap + earlier + priorityWidth <= inner) {
            place(m_priority, scoreWidth + RowColumns::gap + earlier, y, priorityWidth, selectorHeight);
        } else {
            y += selectorHeight + RowColumns::gap;
            place(m_priority, 0, y, priorityWidth, selectorHeight);
        }
        y += selectorHeight + 8;
        // The notes grow with their text: their height at this width.
        const int notesHeight = m_notes->sizeHint().height();
        place(m_notes, 0, y, inner, notesHeight);
        return y + notesHeight;
    }

    QList<QLayoutItem *> m_items;
    AssessmentRow *m_row;
    OutlinedField *m_score;
    OutlinedField *m_priority;
    OutlinedField *m_notes;
};

AssessmentRow::AssessmentRow(SheetSession &session, int position, const AssessmentDefinition &item, QWidget *parent) :
    Card(parent, RowColumns::inset),
    m_session(session),
    m_itemId(item.id),
    m_text(numberedLabel(position + 1, item)),
    m_score(new ChoiceField(u"Val. 1–5"_s, this)),
    m_priority(new ChoiceField(u"Priorità"_s, this)),
    m_notes(new TextArea(u"Osservazioni / correzioni"_s, 1, 3, this))
{
    setObjectName(u"row-"_s + item.id);
    setAccessibleName(m_text);
    m_score->setObjectName(u"score-"_s + item.id);
    for (int score = 1; score <= 5; ++score)
        m_score->addEntry(QString::number(score), score);
    m_priority->setObjectName(u"priority-"_s + item.id);
    m_priority->addEntry(u"A - Alta"_s, u"A"_s);
    m_priority->addEntry(u"M - Media"_s, u"M"_s);
    m_priority->addEntry(u"B - Bassa"_s, u"B"_s);
    m_notes->setObjectName(u"assessment-notes-"_s + item.id);
    // Each control is named after the item for whoever reads it aloud.
    m_score->selector()->setAccessibleName(u"Valutazione 1–5: "_s + m_text);
    m_priority->selector()->setAccessibleName(u"Priorità: "_s + m_text);
    m_notes->textEdit()->setAccessibleName(u"Osservazioni: "_s + m_text);

    // The layout installs itself on the row through its QLayout parent, so nothing here needs to
    // keep the pointer.
    new RowLayout(this, m_score, m_priority, m_notes);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The parent then asks RowLayout::heightForWidth, because wrapping text and the compact form
    // both make the height depend on the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    showEntry();
    // The selectors show the sheet's entry and announce only a different choice.
    connect(m_score, &ChoiceField::chosen, this, [this](const QVariant &value) {
        // Each control changes only its own part of the entry, in place through changeEntry.
        m_session.changeEntry(m_itemId, [&](AssessmentEntry &entry) { entry.score = value.toInt(); });
    });
    connect(m_priority, &ChoiceField::chosen, this, [this](const QVariant &value) {
        m_session.changeEntry(m_itemId, [&](AssessmentEntry &entry) { entry.priority = value.toString(); });
    });
    connect(m_notes, &TextArea::edited, this, [this](const QString &text) {
        m_session.changeEntry(m_itemId, [&](AssessmentEntry &entry) { entry.notes = text; });
    });
    // Every row hears each item's change and keeps only its own, including the changes its own
    // controls made.
    connect(&session, &SheetSession::entryChanged, this, [this](const QString &itemId) {
        if (itemId == m_itemId)
            showEntry();
    });
}

QFont AssessmentRow::textFont() const
{
    QFont semiBold = font();
    semiBold.setWeight(QFont::DemiBold);
    return semiBold;
}

int AssessmentRow::textHeight(int width) const
{
    // Measured in a very tall rectangle, so only wrapping limits the height; a width below 1 is
    // raised to 1.
    return QFontMetrics(textFont())
        .boundingRect(QRect(0, 0, std::max(width, 1), 100000), Qt::TextWordWrap, m_text)
        .height();
}

QFont AssessmentRow::earlierFont() const
{
    // The body's size: read at a glance, not squeezed into the score's box.
    return font();
}

QRect AssessmentRow::earlierRect() const
{
    if (m_earlierText.isEmpty())
        return {};
    // Level with the score's value, in its own room beside the selector.
    const QRect value(m_score->selector()->mapTo(this, QPoint(0, 0)), m_score->selector()->size());
    return QRect(m_earlierX, value.top(), m_earlierWidth, value.height());
}

void AssessmentRow::paintEvent(QPaintEvent *event)
{
    Card::paintEvent(event);
    QPainter painter(this);
    painter.setFont(textFont());
    painter.setPen(palette().color(QPalette::WindowText));
    // The text is painted here rather than by a label, inside the rectangle that RowLayout last
    // applied.
    painter.drawText(m_textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text);
    if (!m_earlierText.isEmpty()) {
        painter.setFont(earlierFont());
        painter.setPen(ColorScheme::current().onSurfaceVariant);
        painter.drawText(earlierRect(), Qt::AlignLeft | Qt::AlignVCenter, m_earlierText);
    }
}

bool AssessmentRow::isCompact() const
{
    return RowLayout::compactFor(contentsRect().width());
}

void AssessmentRow::setEarlierScore(std::optional<int> score)
{
    // The layout is redone only when the earlier text appears or disappears. A new score with text
    // on both sides keeps the same column width, since earlierWidthFor does not depend on the
    // text.
    const bool hadRoom = !m_earlierText.isEmpty();
    m_earlierScore = score;
    showEntry();
    // The earlier score takes a column of its own, or gives it back.
    if (hadRoom != !m_earlierText.isEmpty()) {
        layout()->invalidate();
        updateGeometry();
    }
}

void AssessmentRow::showEntry()
{
    const AssessmentEntry entry = m_session.sheet().entry(m_itemId);
    // Each selector is set only when its value differs, which leaves an unchanged selector
    // untouched.
    if (m_score->value().toInt() != entry.score)
        m_score->setValue(entry.score);
    QString earlier;
    QString said;
    if (m_earlierScore) {
        // An earlier score of 0 or below shows as a dash and is read aloud as not assessed. For an
        // earlier 3 where changeText gives nothing, the text is just "prima 3".
        const QString before = *m_earlierScore > 0 ? QString::number(*m_earlierScore) : u"–"_s;
        const QString change = progress::changeText(*m_earlierScore, entry.score);
        earlier = change.isEmpty() ? u"prima "_s + before : u"prima %1 · %2"_s.arg(before, change);
        said = *m_earlierScore <= 0 ? u"Nella scheda di confronto: non valutato"_s
            : change.isEmpty()      ? u"Nella scheda di confronto: %1"_s.arg(before)
                                    : u"Nella scheda di confronto: %1, variazione %2"_s.arg(before, change);
    }
    if (earlier != m_earlierText) {
        m_earlierText = earlier;
        update();
    }
    // With no earlier score, said stays empty and clears any previous description.
    m_score->selector()->setAccessibleDescription(said);
    if (m_priority->value().toString() != entry.priority)
        m_priority->setValue(entry.priority);
    m_notes->setText(entry.notes);
}

} // namespace velmora
