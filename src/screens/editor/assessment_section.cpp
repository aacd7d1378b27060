/*
 * Builds one assessed section and keeps it in step with the sheet. The section stacks a heading
 * bar, column headings, one row per item, optional extra fields, and a card holding the radar
 * chart. When an entry for one of this section's items changes in the session, the radar is
 * refilled and the comparison note is redone. setComparison copies the earlier sheet's scores
 * once, then hands them to the rows, the headings, the radar and the legend. showComparison only
 * reads that stored copy, so it shows nothing until setComparison has filled it.
 */
#include "screens/editor/assessment_section.h"

#include "models/progress.h"
#include "screens/editor/assessment_row.h"
#include "services/sheet_session.h"
#include "widgets/card.h"
#include "widgets/color_scheme.h"
#include "widgets/elision.h"
#include "widgets/headings.h"
#include "widgets/radar_chart.h"

#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// The four headings above the rows' columns, 12 in from both sides; nothing (and no
// height) when the section is too narrow for rows on one line.
class ColumnHeadings final : public QWidget {
public:
    // The height-for-width policy makes the layout ask for a height at each width, so the headings
    // collapse to zero height below RowColumns::wideFrom instead of keeping a fixed strip.
    ColumnHeadings()
    {
        setObjectName(u"column-headings"_s);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Painting and tooltips both check this, so at a narrow width the widget neither draws nor
    // answers hover.
    bool shown() const { return width() >= RowColumns::wideFrom; }
    // The room the rows give an earlier score after their score's column; 0 for none.
    void setEarlierWidth(int width)
    {
        m_earlierWidth = width;
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // At width 800 the height is the bold 12 px font's height plus 6; at width 700 it is 0,
        // matching shown().
        return width >= RowColumns::wideFrom ? QFontMetrics(headingFont()).height() + 6 : 0;
    }
    QSize sizeHint() const override { return QSize(RowColumns::wideFrom, heightForWidth(RowColumns::wideFrom)); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    bool event(QEvent *event) override
    {
        // Only a heading under the pointer is handled, with the result of showWholeWhenElided;
        // tooltips elsewhere fall through to QWidget.
        if (event->type() == QEvent::ToolTip && shown()) {
            const QPoint at = static_cast<QHelpEvent *>(event)->pos();
            for (const Heading &heading : headings()) {
                if (heading.box.contains(at))
                    return showWholeWhenElided(*this, event, heading.text, headingFont(), heading.box.width());
            }
        }
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        if (!shown())
            return;
        QPainter painter(this);
        painter.setFont(headingFont());
        painter.setPen(ColorScheme::current().onSurfaceVariant);
        for (const Heading &heading : headings()) {
            painter.drawText(heading.box, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(headingFont()).elidedText(heading.text, Qt::ElideRight, heading.box.width()));
        }
    }

private:
    struct Heading {
        QRect box;
        QString text;
    };

    QList<Heading> headings() const
    {
        // Uses the same RowColumns calculation as the rows, on the width less an inset of 12 on
        // each side, so each heading sits over its column. For example, width 1000 gives an inner
        // width of 976, and a non-zero earlier width pushes the priority and notes headings right.
        const RowColumns columns = RowColumns::forInnerWidth(width() - 2 * RowColumns::inset, m_earlierWidth);
        const int height = QFontMetrics(headingFont()).height();
        const auto box = [&](int x, int width) {
            return QRect(RowColumns::inset + x, 0, width, height);
        };
        return { { box(columns.itemX, columns.itemWidth), u"FONDAMENTALE"_s },
            { box(columns.scoreX, RowColumns::scoreWidth + RowColumns::gap), u"VAL. 1–5"_s },
            { box(columns.priorityX, RowColumns::priorityWidth), u"PRIORITÀ"_s },
            { box(columns.notesX, columns.notesWidth), u"OSSERVAZIONI / CORREZIONI"_s } };
    }

    int m_earlierWidth = 0;

    QFont headingFont() const
    {
        QFont font = this->font();
        font.setPixelSize(12);
        font.setBold(true);
        return font;
    }
};

} // namespace

AssessmentSection::AssessmentSection(
    SheetSession &session, const AssessedSection &section, const QString &subtitle, QWidget *extras, QWidget *parent) :
    QWidget(parent),
    m_session(session),
    m_section(section),
    m_headings(new ColumnHeadings),
    m_header(new SectionHeader(section.title, subtitle)),
    m_radar(new RadarChart),
    m_legend(new RadarLegend)
{
    setObjectName(u"assessment-section-"_s + QString::number(section.number));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addSpacing(12);
    layout->addWidget(m_headings);
    // Positions count from 0 in item order, the same order scores() and the comparison lists use.
    int position = 0;
    for (const AssessmentDefinition &item : *section.items) {
        auto *row = new AssessmentRow(session, position++, item, this);
        m_rows.append(row);
        layout->addWidget(row);
        layout->addSpacing(8);
    }
    if (extras)
        layout->addWidget(extras);
    layout->addSpacing(20);

    auto *card = new Card(nullptr, 16);
    card->setObjectName(u"radar-card"_s);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);
    auto *title = new QLabel(section.radarTitle);
    QFont titleFont = title->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    auto *caption = new QLabel(u"Assi numerati come le righe della tabella · scala 1–5"_s);
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    m_radar->setObjectName(u"radar-"_s + QString::number(section.number));
    m_radar->setAccessibleName(section.radarTitle);
    cardLayout->addWidget(title);
    cardLayout->addSpacing(4);
    cardLayout->addWidget(caption);
    cardLayout->addSpacing(8);
    // The chart keeps its 360 at every width: in a window too narrow for it, it scrolls
    // sideways inside its card, and the rest of the page keeps the window's width.
    auto *radarView = new QScrollArea;
    radarView->setObjectName(u"radar-view"_s);
    radarView->setFrameShape(QFrame::NoFrame);
    // Not a stop of its own in the Tab cycle: the controls inside it are, and bring it along.
    radarView->setFocusPolicy(Qt::NoFocus);
    radarView->setWidget(m_radar);
    // The scroll area paints what it holds in the page's colour; the chart stands on the card.
    m_radar->setAutoFillBackground(false);
    radarView->setWidgetResizable(false);
    radarView->setAlignment(Qt::AlignHCenter);
    radarView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    radarView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    title->setBuddy(radarView);
    radarView->setFocusPolicy(Qt::NoFocus);
    radarView->viewport()->setAutoFillBackground(false);
    // The view is never wider than the chart. Its fixed height adds the scroll bar's extent, so a
    // horizontal bar at narrow widths does not cover the chart's bottom edge.
    radarView->setMaximumWidth(RadarChart::side);
    radarView->setMinimumWidth(0);
    radarView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    radarView->setFixedHeight(
        RadarChart::side + radarView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, radarView));
    cardLayout->addWidget(radarView, 0, Qt::AlignHCenter);
    m_legend->setObjectName(u"radar-legend"_s);
    m_legend->hide();
    cardLayout->addSpacing(4);
    cardLayout->addWidget(m_legend, 0, Qt::AlignHCenter);
    layout->addWidget(card);

    // The radar starts from the sheet's current scores; after that it is refreshed only through
    // the connection below.
    m_radar->setValues(scores());
    // The session reports changes to items in every section; this loop ignores ids that are not in
    // this section's list, so other sections' edits leave this radar alone.
    connect(&session, &SheetSession::entryChanged, this, [this](const QString &itemId) {
        for (const AssessmentDefinition &item : *m_section.items) {
            if (item.id == itemId) {
                m_radar->setValues(scores());
                showComparison();
                return;
            }
        }
    });
}

bool AssessmentSection::showsColumnHeadings() const
{
    // A positive height only comes from heightForWidth at a width of at least 760. The visibility
    // check also rules out a section that is not shown.
    return m_headings->height() > 0 && m_headings->isVisible();
}

void AssessmentSection::setComparison(const AthleteSheet *earlier)
{
    // With no earlier sheet, all three pieces of comparison state are cleared together, and the
    // steps below then pass "nothing" on to the rows, the headings and the radar.
    if (!earlier) {
        m_earlierScores.reset();
        m_earlierScore = {};
        m_earlierDate.clear();
    } else {
        QList<int> earlierScores;
        for (const AssessmentDefinition &item : *m_section.items)
            earlierScores.append(earlier->entry(item.id).score);
        m_earlierScores = earlierScores;
        m_earlierScore = progress::sectionScore(*earlier, m_section);
        m_earlierDate = dayMonthYearText(earlier->sheetDate().date());
    }
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setEarlierScore(m_earlierScores ? std::optional(m_earlierScores->at(i)) : std::nullopt);
    // The cast is valid because m_headings is always built as a ColumnHeadings. The width is 0
    // without a comparison or without rows, which removes the headings' earlier column.
    static_cast<ColumnHeadings *>(m_headings)
        ->setEarlierWidth(
            m_earlierScores && !m_rows.isEmpty() ? RowColumns::earlierWidthFor(m_rows.first()->font()) : 0);
    // Without a comparison the chart gets an empty list for its earlier values.
    m_radar->setEarlierValues(m_earlierScores.value_or(QList<int>()));
    m_legend->setVisible(m_earlierScores.has_value());
    showComparison();
}

void AssessmentSection::showComparison()
{
    // The header note is emptied here. The legend was already hidden by setComparison.
    if (!m_earlierScores) {
        m_header->setNote(QString());
        return;
    }
    const AthleteSheet &sheet = m_session.sheet();
    // The note sets the stored earlier section score against the score worked out from the current
    // sheet, so it follows each edit. The legend's first date is read from the sheet each time, so
    // a changed sheet date shows once this runs again.
    m_header->setNote(
        u"Media "_s + progress::scoreChangeText(m_earlierScore, progress::sectionScore(sheet, m_section)));
    m_legend->setDates(dayMonthYearText(sheet.sheetDate().date()), m_earlierDate);
}

QList<int> AssessmentSection::scores() const
{
    QList<int> scores;
    // Scores are read from the session's sheet in item order, which is the order of the radar's
    // axes and the rows.
    scores.reserve(m_section.items->size());
    for (const AssessmentDefinition &item : *m_section.items)
        scores.append(m_session.sheet().entry(item.id).score);
    return scores;
}

} // namespace velmora
