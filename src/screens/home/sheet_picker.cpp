/*
 * Builds the screen that lists one athlete's sheets as cards grouped by year, with a trend chart
 * above them. SheetCard paints its own surface, icon and texts, tinted for imported sheets, and
 * its corner bin emits deleteRequested with the sheet id. AthleteSheetPicker holds the sheets and
 * their scores: setSheets renames the bar, rebuilds the year sections and redraws the trend, while
 * setScores redraws the trend alone. The trend panel is made once and kept across rebuilds, taken
 * out of the layout and put back first each time. Clicks, the bin, the bar's buttons and Escape
 * all leave as signals; the picker itself opens, creates or deletes nothing.
 */
#include "screens/home/sheet_picker.h"

#include "data/assessment_definitions.h"
#include "models/timestamp.h"
#include "screens/home/backup_dialogs.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/color_scheme.h"
#include "widgets/flow_layout.h"
#include "widgets/headings.h"
#include "widgets/icons.h"
#include "widgets/page_stack.h"
#include "widgets/trend_chart.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// Inset of the icon and texts from the card's edges; the bin sits 8 px outside it on both axes
// (see resizeEvent).
constexpr int padding = 14;
// Kept apart because resizeEvent clears the button's text at narrow widths while its accessible
// name must keep it.
const QString continueText = QStringLiteral("Continua dall’ultima scheda");

} // namespace

// The texts are built once here: the author line only for an imported sheet with a known author,
// the season line only when the field is set; an empty text means the line is neither painted nor
// read out.
SheetCard::SheetCard(const SheetSummary &sheet, QWidget *parent) :
    QAbstractButton(parent),
    m_id(sheet.id),
    m_date(dayMonthYearText(sheet.sheetDate().date())),
    m_author(sheet.isImported && !sheet.authorName().isEmpty() ? u"Autore: "_s + sheet.authorName() : QString()),
    m_season(sheet.field(keys::stagione).isEmpty() ? QString() : u"Stagione "_s + sheet.field(keys::stagione)),
    m_imported(sheet.isImported),
    m_delete(buttons::icon(u"delete"_s, u"Elimina scheda"_s, this))
{
    setObjectName(u"sheet-card-"_s + sheet.id);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The accessible name joins the same texts the card paints, so a date plus a season is read as
    // the two parts separated by ", ".
    setAccessibleName(lines().join(u", "_s));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height follows width, so a card keeps its 1.55 aspect in a column of any width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_delete->setObjectName(u"delete-sheet-button"_s);
    // Three cards, three buttons: each says which sheet it deletes.
    m_delete->setAccessibleName(u"Elimina la scheda del %1"_s.arg(m_date));
    // Reached by Tab after its card, but a click on it does not move focus to it.
    m_delete->setFocusPolicy(Qt::TabFocus);
    // The card only reports the id it was built with; deleting is left to whoever listens.
    connect(m_delete, &QToolButton::clicked, this, [this] { Q_EMIT deleteRequested(m_id); });
}

QStringList SheetCard::lines() const
{
    // The date is always first; author and season follow only when set, so the list has one to
    // three entries.
    QStringList lines { m_date };
    if (!m_author.isEmpty())
        lines << m_author;
    if (!m_season.isEmpty())
        lines << m_season;
    return lines;
}

int SheetCard::heightForWidth(int width) const
{
    // For example 200 px wide gives round(129.03) = 129 px high.
    return int(std::round(width / aspect));
}

QSize SheetCard::sizeHint() const
{
    return QSize(200, heightForWidth(200));
}

void SheetCard::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // Done on every resize because the card's width follows its grid column; the bin's right edge
    // lands at width − 6 and its top at 6 px.
    m_delete->move(width() - padding - m_delete->sizeHint().width() + 8, padding - 8);
}

void SheetCard::keyPressEvent(QKeyEvent *event)
{
    // A button takes Space only; a card opens with Enter as well, as the athletes' grid does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // click() emits clicked as a mouse press would, so Enter reaches the same openRequested
        // connection made in rebuild.
        click();
        return;
    }
    // Any other key, Space included, keeps the button's behaviour.
    QAbstractButton::keyPressEvent(event);
}

void SheetCard::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    // m_hovered is read only by paintEvent, so a repaint is needed for the change to show.
    update();
    QAbstractButton::enterEvent(event);
}

void SheetCard::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// Lays out from the bottom up: season lowest, author above it, then the bold date above whatever
// was drawn, so with fewer lines the date sits lower; the icon stays at top left.
void SheetCard::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = ColorScheme::current();
    QPainter painter(this);
    Card::paintSurface(painter, rect(), m_imported ? scheme.tertiaryContainer : Card::fill(),
        { .hovered = m_hovered, .pressed = isDown(), .focused = hasFocus() });

    const QColor text = m_imported ? scheme.onTertiaryContainer : scheme.onSurface;
    icons::icon(u"description"_s, m_imported ? icons::Tint::OnSurface : icons::Tint::Primary)
        .paint(&painter, QRect(padding, padding, 28, 28));

    const int width = this->width() - 2 * padding;
    QFont small = font();
    // One pixel smaller than the widget font, never under 12 px; a font sized in points reports a
    // pixel size of −1, which also lands on 12.
    small.setPixelSize(std::max(12, font().pixelSize() - 1));
    const QFontMetrics smallMetrics(small);
    int bottom = height() - padding;
    painter.setFont(small);
    for (const QString &line : { m_season, m_author }) {
        if (line.isEmpty())
            continue;
        painter.setPen(m_imported ? text : scheme.onSurfaceVariant);
        // Each line gets a box one line tall; the next one goes 2 px above it.
        const QRect area(padding, bottom - smallMetrics.height(), width, smallMetrics.height());
        // A long author or season is cut with an ellipsis at the right instead of running past the
        // card.
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, smallMetrics.elidedText(line, Qt::ElideRight, width));
        bottom = area.top() - 2;
    }
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(font().pixelSize() + 3);
    const QFontMetrics boldMetrics(bold);
    painter.setFont(bold);
    painter.setPen(text);
    painter.drawText(QRect(padding, bottom - boldMetrics.height() - 2, width, boldMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, m_date);
}

// The bar, the trend panel and the scroll area get their parents when the layouts below take them;
// m_sections lays out m_content, which the scroll area holds.
AthleteSheetPicker::AthleteSheetPicker(const QList<SheetSummary> &sheets, QWidget *parent) :
    QWidget(parent),
    m_sheets(sheets),
    m_new(buttons::filled(u"Nuova scheda"_s, u"add"_s)),
    m_continue(buttons::outlined(continueText, u"history"_s)),
    m_trendPanel(new Card(nullptr, 16)),
    m_trend(new TrendChart),
    m_bar(new TopBar),
    m_content(new QWidget),
    m_sections(new QVBoxLayout(m_content))
{
    setObjectName(u"sheet-picker"_s);
    m_bar->setBackVisible(true);
    // With no sheets the bar is left without a title until setSheets brings some.
    nameAthlete();
    m_new->setObjectName(u"new-sheet-button"_s);
    m_new->setAccessibleName(u"Nuova scheda"_s);
    m_new->setToolTip(u"Una nuova scheda dell’atleta, con i soli dati anagrafici e la foto"_s);
    m_continue->setObjectName(u"continue-sheet-button"_s);
    m_continue->setAccessibleName(continueText);
    m_continue->setToolTip(u"Una nuova scheda che riprende profilo sportivo, attrezzatura e spunte dell’ultima"_s);
    QToolButton *exportButton = buttons::icon(u"upload"_s, u"Esporta atleta…"_s);
    exportButton->setObjectName(u"export-athlete-button"_s);
    // A cancelled choice (no value) or one with nothing ticked emits nothing.
    connect(exportButton, &QToolButton::clicked, this, [this] {
        if (const auto chosen = backupDialogs::chooseSheets(this, m_sheets); chosen && !chosen->isEmpty())
            Q_EMIT exportRequested(*chosen);
    });
    m_bar->addAction(exportButton);
    m_bar->addAction(m_continue);
    m_bar->addAction(m_new);
    connect(m_new, &QPushButton::clicked, this, &AthleteSheetPicker::newSheetRequested);
    connect(m_continue, &QPushButton::clicked, this, [this] {
        // With no sheets there is no newest one and the click does nothing.
        if (const std::optional<SheetSummary> latest = newestSheet())
            Q_EMIT continueRequested(latest->id);
    });
    connect(m_bar, &TopBar::backRequested, this, &AthleteSheetPicker::backRequested);

    auto *trendLayout = new QVBoxLayout(m_trendPanel);
    trendLayout->setContentsMargins(0, 0, 0, 0);
    trendLayout->setSpacing(4);
    auto *trendTitle = new QLabel(u"Andamento"_s);
    QFont trendFont = trendTitle->font();
    trendFont.setPixelSize(18);
    trendTitle->setFont(trendFont);
    trendLayout->addWidget(trendTitle);
    trendLayout->addWidget(m_trend);
    // A reader names the chart by the title above it.
    trendTitle->setBuddy(m_trend);
    m_trendPanel->setObjectName(u"trend-panel"_s);
    // Stays hidden until showTrend finds at least two scored sheets.
    m_trendPanel->hide();
    connect(m_trend, &TrendChart::openRequested, this, &AthleteSheetPicker::openRequested);

    m_sections->setContentsMargins(24, 16, 24, 32);
    m_sections->setSpacing(8);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Not a stop of its own in the Tab cycle: the controls inside it are, and bring it along.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(m_content);
    // Neither the viewport nor the content fills its background, so the page's own background
    // shows through.
    scroll->viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(scroll, 1);
    rebuild();
}

std::optional<SheetSummary> AthleteSheetPicker::newestSheet() const
{
    if (m_sheets.isEmpty())
        return std::nullopt;
    // Orders by sheet date, then by creation time on the same date: of two sheets dated the same
    // day, the one created later wins.
    return *std::max_element(m_sheets.cbegin(), m_sheets.cend(), [](const SheetSummary &a, const SheetSummary &b) {
        return a.sheetDate() != b.sheetDate() ? a.sheetDate() < b.sheetDate() : a.createdAt < b.createdAt;
    });
}

void AthleteSheetPicker::setScores(const QHash<QString, QList<progress::SectionScore>> &scores)
{
    m_scores = scores;
    showTrend();
}

void AthleteSheetPicker::showTrend()
{
    QList<TrendChart::Point> points;
    // Only sheets that have scores become points; the stable sort keeps the list order of sheets
    // sharing a date.
    for (const SheetSummary &sheet : std::as_const(m_sheets)) {
        const auto it = m_scores.constFind(sheet.id);
        if (it != m_scores.cend())
            points.append({ sheet.id, sheet.sheetDate().date(), *it });
    }
    std::stable_sort(points.begin(), points.end(),
        [](const TrendChart::Point &a, const TrendChart::Point &b) { return a.date < b.date; });
    QStringList names;
    // The series names come from assessedSections() in its order, one per section.
    for (const AssessedSection &section : assessedSections())
        names << section.shortTitle;
    m_trend->setSeries(names, points);
    // One point makes no trend: with three sheets of which only one is scored, the panel stays
    // hidden.
    m_trendPanel->setVisible(points.size() >= 2);
}

void AthleteSheetPicker::resizeEvent(QResizeEvent *event)
{
    // Narrow, the two buttons show their icons only; their names stay.
    const bool texts = width() >= 640;
    // Below 640 px both texts are cleared and only the icons remain.
    m_new->setText(texts ? u"Nuova scheda"_s : QString());
    m_continue->setText(texts ? continueText : QString());
    QWidget::resizeEvent(event);
}

int AthleteSheetPicker::columnsFor(int width)
{
    // For example 900 px gives 900 / 210 = 4 columns; under 420 px one column, from 1260 px six.
    return std::clamp(width / columnWidth, 1, 6);
}

void AthleteSheetPicker::setSheets(const QList<SheetSummary> &sheets)
{
    // Order matters: nameAthlete reads the first sheet, rebuild remakes the cards, showTrend
    // matches the kept scores to the new list by id.
    m_sheets = sheets;
    nameAthlete();
    rebuild();
    showTrend();
}

void AthleteSheetPicker::setDistinction(const QString &distinction)
{
    m_distinction = distinction;
    nameAthlete();
}

void AthleteSheetPicker::nameAthlete()
{
    // With no sheets, title, subtitle and accessible name keep what they had.
    if (m_sheets.isEmpty())
        return;
    const QString name = m_sheets.first().displayName();
    m_bar->setTitle(name);
    m_bar->setSubtitle(m_distinction);
    // The page itself holds the keyboard when it opens: read as its title, not as a blank.
    setAccessibleName(
        m_distinction.isEmpty() ? u"Schede di "_s + name : u"Schede di %1, %2"_s.arg(name, m_distinction));
}

void AthleteSheetPicker::keyPressEvent(QKeyEvent *event)
{
    // What no control inside took: a popup or a dialog keeps its own Escape.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Q_EMIT backRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

QStringList AthleteSheetPicker::sheetIds() const
{
    QStringList ids;
    for (const SheetSummary &sheet : m_sheets)
        ids << sheet.id;
    return ids;
}

void AthleteSheetPicker::rebuild()
{
    // Empties the layout, deleting the old year labels, dividers and grids with their cards, but
    // not the trend panel; spacings and the stretch have no widget, so only their items are
    // deleted.
    while (QLayoutItem *item = m_sections->takeAt(0)) {
        if (item->widget() != m_trendPanel)
            delete item->widget();
        delete item;
    }
    m_sections->addWidget(m_trendPanel);
    m_sections->addSpacing(8);
    // Years newest first; within a year, the newest sheet first.
    QMap<int, QList<SheetSummary>> byYear;
    for (const SheetSummary &sheet : std::as_const(m_sheets))
        byYear[sheet.sheetDate().date().year()].append(sheet);
    for (auto it = byYear.end(); it != byYear.begin();) {
        --it;
        QList<SheetSummary> sheets = it.value();
        // Descending by date; same-date sheets keep their list order.
        std::stable_sort(sheets.begin(), sheets.end(),
            [](const SheetSummary &a, const SheetSummary &b) { return a.sheetDate() > b.sheetDate(); });

        auto *year = new QLabel(QString::number(it.key()));
        QFont heading = year->font();
        heading.setPixelSize(22);
        year->setFont(heading);
        year->setObjectName(u"sheet-year-%1"_s.arg(it.key()));
        m_sections->addWidget(year);
        auto *divider = new Divider;
        divider->setObjectName(u"sheet-year-divider-%1"_s.arg(it.key()));
        m_sections->addWidget(divider);

        auto *grid = new QWidget;
        grid->setObjectName(u"sheet-grid-%1"_s.arg(it.key()));
        auto *flow = new FlowLayout(grid, gap, gap);
        flow->setItemWidthRule([](int width) {
            const int columns = columnsFor(width);
            // For example at 900 px: 4 columns and (900 − 3 × 12) / 4 = 216 px per card.
            return (width - gap * (columns - 1)) / columns;
        });
        for (const SheetSummary &sheet : std::as_const(sheets)) {
            auto *card = new SheetCard(sheet);
            // The id is copied into the lambda, so each card opens its own sheet whatever the list
            // holds later.
            connect(card, &SheetCard::clicked, this, [this, id = sheet.id] { Q_EMIT openRequested(id); });
            connect(card, &SheetCard::deleteRequested, this, &AthleteSheetPicker::deleteRequested);
            flow->addWidget(card);
        }
        m_sections->addWidget(grid);
        // The year heading names its grid for a reader, as the trend title does for the chart.
        year->setBuddy(grid);
        m_sections->addSpacing(16);
    }
    // The final stretch keeps the sections at the top when they do not fill the height.
    m_sections->addStretch(1);
}

} // namespace velmora
