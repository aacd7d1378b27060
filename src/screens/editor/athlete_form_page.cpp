#include "screens/editor/athlete_form_page.h"

#include "data/assessment_definitions.h"
#include "models/error.h"
#include "models/progress.h"
#include "platform/machine_settings.h"
#include "screens/editor/assessment_extras.h"
#include "screens/editor/assessment_section.h"
#include "screens/editor/header_band.h"
#include "screens/editor/identity_section.h"
#include "screens/editor/plan_section.h"
#include "screens/editor/report_jobs.h"
#include "screens/editor/save_indicator.h"
#include "screens/editor/section_navigation.h"
#include "services/sheet_session.h"
#include "widgets/busy_indicator.h"
#include "widgets/buttons.h"
#include "widgets/choice_field.h"
#include "widgets/dialogs.h"
#include "widgets/outlined_field.h"
#include "widgets/page_stack.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

constexpr int maxColumnWidth = HeaderBand::maxContentWidth;
constexpr QMargins columnMargins(HeaderBand::sideMargin, 16, HeaderBand::sideMargin, 60);
// After the page shows, the sections not yet seen are built in the background from then on.
constexpr std::chrono::milliseconds prebuildDelay(300);
// Below this width the top bar's buttons show their icons only.
constexpr int textButtonsFrom = 640;
// The card's button takes more room: it keeps its text from a wider window on.
constexpr int cardTextFrom = 1000;
const QString compareSetting = QStringLiteral("editor/compareWithEarlier");

// The comparison last chosen for a sheet on this machine: an id, or empty for none.
QString comparisonKeyFor(const QString &sheetId)
{
    return u"editor/comparisons/"_s + sheetId;
}

const QList<SectionNavigation::Destination> &destinations()
{
    static const QList<SectionNavigation::Destination> list {
        { u"person"_s, u"Anagrafica"_s },
        { u"architecture"_s, u"Fondamentali"_s },
        { u"track_changes"_s, u"Esecuzione"_s },
        { u"psychology"_s, u"Mentale"_s },
        { u"flag"_s, u"Piano"_s },
    };
    return list;
}

// One section in a column at most 1250 wide, centred, with margins of 20 at the sides, 16
// above and 60 below.
class ColumnLayout final : public QLayout {
public:
    explicit ColumnLayout(QWidget *parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    ~ColumnLayout() override { delete m_item; }

    void addItem(QLayoutItem *item) override
    {
        delete m_item;
        m_item = item;
    }
    int count() const override { return m_item ? 1 : 0; }
    QLayoutItem *itemAt(int index) const override { return index == 0 ? m_item : nullptr; }
    QLayoutItem *takeAt(int index) override
    {
        if (index != 0)
            return nullptr;
        return std::exchange(m_item, nullptr);
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int column = columnWidth(width);
        const int content = !m_item       ? 0
            : m_item->hasHeightForWidth() ? m_item->heightForWidth(column)
                                          : m_item->sizeHint().height();
        return content + columnMargins.top() + columnMargins.bottom();
    }
    QSize sizeHint() const override { return QSize(maxColumnWidth, heightForWidth(maxColumnWidth)); }
    QSize minimumSize() const override { return QSize(200, 0); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        if (!m_item)
            return;
        const int column = columnWidth(rect.width());
        const int x = rect.x() + (rect.width() - column) / 2;
        m_item->setGeometry(QRect(x, rect.y() + columnMargins.top(), column,
            heightForWidth(rect.width()) - columnMargins.top() - columnMargins.bottom()));
    }

private:
    static int columnWidth(int width)
    {
        return std::max(1, std::min(maxColumnWidth, width - columnMargins.left() - columnMargins.right()));
    }

    QLayoutItem *m_item = nullptr;
};

// The last widget of `root` that Tab reaches.
QWidget *lastInFocusChain(QWidget *root)
{
    QWidget *last = nullptr;
    for (QWidget *widget = root->nextInFocusChain(); widget != root && root->isAncestorOf(widget);
         widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() & Qt::TabFocus)
            last = widget;
    }
    return last;
}

} // namespace

AthleteFormPage::AthleteFormPage(AthleteSheet sheet, const BrandingSettings &branding, Platform &platform,
    ReportJobs &reports, const Clock &clock, QWidget *parent) :
    QWidget(parent),
    m_session(new SheetSession(std::move(sheet), clock, this)),
    m_platform(platform),
    m_logo(branding.logoBytes()),
    m_bar(new TopBar),
    m_saveState(new SaveIndicator(*m_session)),
    m_busy(new BusyIndicator(20)),
    m_saveButton(buttons::icon(u"save"_s, u"Salva"_s)),
    m_printButton(buttons::outlined(u"Stampa"_s, u"print"_s)),
    m_savePdfButton(buttons::filled(u"Salva PDF"_s, u"download"_s)),
    m_cardButton(buttons::outlined(u"Scheda di sintesi"_s, u"summarize"_s)),
    m_rail(new SectionNavigation(SectionNavigation::Kind::Rail, destinations())),
    m_navigationBar(new SectionNavigation(SectionNavigation::Kind::Bar, destinations())),
    m_header(new HeaderBand(*m_session, m_logo, clock)),
    m_sections(new QWidget),
    m_reports(reports)
{
    setObjectName(u"athlete-form-page"_s);
    setFocusPolicy(Qt::ClickFocus);

    m_bar->setBackVisible(true);
    QFont titleFont = m_bar->titleLabel()->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    m_bar->titleLabel()->setFont(titleFont);
    m_bar->setTitle(branding.title().toUpper());
    m_bar->setSubtitle(m_session->sheet().displayName());
    // An existing sheet opens with the page itself holding the keyboard: read as its athlete.
    setAccessibleName(u"Scheda di "_s + m_session->sheet().displayName());
    m_saveButton->setObjectName(u"save-button"_s);
    m_printButton->setObjectName(u"print-button"_s);
    m_printButton->setToolTip(u"Stampa il report della scheda (Ctrl+P)"_s);
    // Below 640 px the two show their icons only: their names stay for the screen reader.
    m_printButton->setAccessibleName(u"Stampa"_s);
    m_savePdfButton->setAccessibleName(u"Salva PDF"_s);
    m_savePdfButton->setObjectName(u"save-pdf-button"_s);
    m_savePdfButton->setToolTip(u"Salva il report della scheda in un file PDF (Ctrl+Maiusc+S)"_s);
    m_cardButton->setAccessibleName(u"Scheda di sintesi"_s);
    m_cardButton->setObjectName(u"save-card-button"_s);
    m_cardButton->setToolTip(u"Salva la scheda di sintesi di una pagina, per l’atleta e la famiglia"_s);
    m_busy->setObjectName(u"pdf-busy"_s);
    m_busy->setToolTip(u"Preparazione del PDF…"_s);
    m_busy->hide();
    m_bar->addAction(m_saveState);
    m_bar->addAction(m_busy);
    m_bar->addAction(m_saveButton);
    m_bar->addAction(m_printButton);
    m_bar->addAction(m_cardButton);
    m_bar->addAction(m_savePdfButton);
    connect(m_bar, &TopBar::backRequested, this, &AthleteFormPage::backRequested);
    connect(m_saveButton, &QToolButton::clicked, this, &AthleteFormPage::save);
    connect(m_printButton, &QPushButton::clicked, this, &AthleteFormPage::printPdf);
    connect(m_savePdfButton, &QPushButton::clicked, this, &AthleteFormPage::savePdf);
    connect(m_cardButton, &QPushButton::clicked, this, &AthleteFormPage::saveCard);

    auto *sectionsLayout = new QGridLayout(m_sections);
    sectionsLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < sectionCount; ++i) {
        auto *scroll = new QScrollArea;
        scroll->setObjectName(u"section-scroll-%1"_s.arg(i));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // Not a stop of its own in the Tab cycle: the controls inside it are, and bring it along.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &AthleteFormPage::alignHeader);
        m_scrolls[i] = scroll;
        // One cell for all, only the current one shown: a stacked widget would switch
        // updates off and on again across every section's widgets at each switch.
        sectionsLayout->addWidget(scroll, 0, 0);
        scroll->setVisible(i == 0);
    }
    connect(m_rail, &SectionNavigation::chosen, this, &AthleteFormPage::setCurrentSection);
    connect(m_navigationBar, &SectionNavigation::chosen, this, &AthleteFormPage::setCurrentSection);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_header);
    body->addWidget(m_sections, 1);
    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(m_rail);
    middle->addLayout(body, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addLayout(middle, 1);
    layout->addWidget(m_navigationBar);

    connect(m_session, &SheetSession::fieldChanged, this, [this](const QString &key) {
        if (key == keys::nome || key == keys::cognome) {
            m_bar->setSubtitle(m_session->sheet().displayName());
            setAccessibleName(u"Scheda di "_s + m_session->sheet().displayName());
        }
        // The legends name the sheet's own date.
        if (key == keys::dataScheda && m_comparison)
            showComparison();
    });
    connect(&m_header->comparisonField(), &ChoiceField::chosen, this, [this](const QVariant &id) {
        compareWith(id.toString());
        // The coach's habit, on this machine: compare from now on, or not; and this sheet
        // opens again with this very choice.
        QSettings settings = machineSettings();
        settings.setValue(compareSetting, !id.toString().isEmpty());
        settings.setValue(comparisonKeyFor(m_session->sheet().id()), id.toString());
    });
    connect(m_session, &SheetSession::saveFailed, this,
        [this](const QString &message) { Q_EMIT transientMessage(operationFailed(message)); });
    connect(&m_reports, &ReportJobs::runningChanged, this, [this](const QString &sheetId) {
        if (sheetId == m_session->sheet().id())
            showReportJobs();
    });
    showReportJobs();
    addShortcuts();

    setCurrentSection(0);
    placeNavigation();
}

AthleteFormPage::~AthleteFormPage()
{
    // The opener flushes before it lets the page go; this covers any other way out.
    m_session->flush();
}

void AthleteFormPage::addShortcuts()
{
    const auto shortcut = [this](const QKeySequence &keys, auto slot) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence::Save, &AthleteFormPage::save);
    shortcut(QKeySequence::Print, &AthleteFormPage::printPdf);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &AthleteFormPage::savePdf);
    for (int i = 0; i < sectionCount; ++i)
        shortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)), [this, i] { setCurrentSection(i); });
}

bool AthleteFormPage::flush()
{
    return m_session->flush();
}

void AthleteFormPage::showReportJobs()
{
    // A report of this sheet started by an earlier editor may still be under way.
    const QString id = m_session->sheet().id();
    const bool saving = m_reports.isRunning(id, ReportJobs::Operation::Save);
    const bool printing = m_reports.isRunning(id, ReportJobs::Operation::Print);
    const bool card = m_reports.isRunning(id, ReportJobs::Operation::SaveCard);
    m_savePdfButton->setEnabled(!saving);
    m_printButton->setEnabled(!printing);
    m_cardButton->setEnabled(!card);
    m_busy->setVisible(saving || printing || card);
}

bool AthleteFormPage::mayClose()
{
    if (m_session->flush())
        return true;
    if (!confirmLosingEdits(window()))
        return false;
    m_abandoned = true;
    m_session->abandonEdits();
    return true;
}

void AthleteFormPage::offerComparisons(const QList<SheetSummary> &others, SheetReader read)
{
    m_comparable = others;
    m_readSheet = std::move(read);
    ChoiceField &field = m_header->comparisonField();
    field.clearEntries();
    field.addEntry(u"Nessun confronto"_s, QString());
    for (const SheetSummary &sheet : others)
        field.addEntry(progress::comparisonLabel(sheet), sheet.id);
    m_header->showComparisonField(!others.isEmpty());
    const QSettings settings = machineSettings();
    const QVariant last = settings.value(comparisonKeyFor(m_session->sheet().id()));
    const bool offered = std::any_of(
        others.cbegin(), others.cend(), [&](const SheetSummary &sheet) { return sheet.id == last.toString(); });
    // The choice last made for this sheet while it still stands; else the habit.
    QString chosen;
    if (last.isValid() && (last.toString().isEmpty() || offered)) {
        chosen = last.toString();
    } else if (settings.value(compareSetting, false).toBool()) {
        if (const auto earlier = progress::latestEarlier(others, m_session->sheet().summary()))
            chosen = earlier->id;
    }
    compareWith(chosen);
}

void AthleteFormPage::compareWith(const QString &id)
{
    m_comparison.reset();
    if (!id.isEmpty() && m_readSheet) {
        m_comparison = m_readSheet(id);
        if (!m_comparison)
            Q_EMIT transientMessage(u"Impossibile leggere la scheda di confronto"_s);
    }
    m_header->comparisonField().setValue(m_comparison ? m_comparison->id() : QString());
    showComparison();
}

void AthleteFormPage::showComparison()
{
    for (QWidget *built : m_built) {
        if (auto *assessed = qobject_cast<AssessmentSection *>(built))
            assessed->setComparison(m_comparison ? &*m_comparison : nullptr);
    }
}

bool AthleteFormPage::confirmLosingEdits(QWidget *parent)
{
    return confirmDestructive(parent, u"Modifiche non salvate"_s,
        u"Le ultime modifiche della scheda aperta non sono state salvate. Chiudere comunque e perderle?"_s,
        u"Annulla"_s, u"Chiudi senza salvare"_s);
}

void AthleteFormPage::save()
{
    // A failure is announced once per run of failures; asked to save, the user hears again.
    const bool wasFailing = m_session->saveFailure().has_value();
    if (!m_session->save() && wasFailing)
        Q_EMIT transientMessage(operationFailed(*m_session->saveFailure()));
}

void AthleteFormPage::savePdf()
{
    if (!m_reports.isRunning(m_session->sheet().id(), ReportJobs::Operation::Save))
        m_reports.run(ReportJobs::Operation::Save, m_session->sheet(), m_logo, m_comparison);
}

void AthleteFormPage::saveCard()
{
    if (!m_reports.isRunning(m_session->sheet().id(), ReportJobs::Operation::SaveCard))
        m_reports.run(ReportJobs::Operation::SaveCard, m_session->sheet(), m_logo, m_comparison);
}

void AthleteFormPage::printPdf()
{
    if (!m_reports.isRunning(m_session->sheet().id(), ReportJobs::Operation::Print))
        m_reports.run(ReportJobs::Operation::Print, m_session->sheet(), m_logo, m_comparison);
}

int AthleteFormPage::currentSection() const
{
    return m_current;
}

void AthleteFormPage::setCurrentSection(int index)
{
    if (index < 0 || index >= sectionCount)
        return;
    section(index);
    const QWidget *focus = QApplication::focusWidget();
    const bool focusInSections = focus && m_sections->isAncestorOf(focus);
    if (index != m_current) {
        m_scrolls[index]->show();
        m_scrolls[m_current]->hide();
        m_current = index;
    }
    // The stack would hand the focus to the new section's first control, where the wheel
    // would change a score: the section itself takes it, and Tab goes on from there.
    if (focusInSections)
        m_scrolls[index]->widget()->setFocus(Qt::OtherFocusReason);
    m_rail->setCurrent(index);
    m_navigationBar->setCurrent(index);
    alignHeader();
}

void AthleteFormPage::alignHeader()
{
    const QScrollBar *bar = m_scrolls[m_current]->verticalScrollBar();
    m_header->setTrailingInset(bar->maximum() > 0 ? bar->sizeHint().width() : 0);
}

QWidget &AthleteFormPage::section(int index)
{
    Q_ASSERT(index >= 0 && index < sectionCount);
    if (!m_built[index]) {
        auto *column = new QWidget;
        column->setObjectName(u"section-%1"_s.arg(index));
        // A click beside the controls takes the focus away from them; so does choosing the
        // section, and then it is read by its name.
        column->setFocusPolicy(Qt::ClickFocus);
        column->setAccessibleName(destinations().value(index).label);
        auto *layout = new ColumnLayout(column);
        m_scrolls[index]->setWidget(column);
        // Built in place, top down: each widget joins its final parent once.
        QWidget *content = buildSection(index, column);
        layout->addWidget(content);
        m_built[index] = content;
        if (auto *assessed = qobject_cast<AssessmentSection *>(content); assessed && m_comparison)
            assessed->setComparison(&*m_comparison);
        keepBarLastInTabOrder(column);
    }
    return *m_built[index];
}

QWidget *AthleteFormPage::buildSection(int index, QWidget *parent)
{
    const QList<AssessedSection> &assessed = assessedSections();
    switch (index) {
    case 0: {
        auto *identity = new IdentitySection(*m_session, m_platform, parent);
        connect(identity, &IdentitySection::message, this, &AthleteFormPage::transientMessage);
        return identity;
    }
    case 1:
        return new AssessmentSection(*m_session, assessed[0], u"Assetto, costruzione del tiro e continuità"_s,
            extras::fundamentals(*m_session), parent);
    case 2:
        return new AssessmentSection(*m_session, assessed[1], u"Dalla fase di espansione al follow-through"_s,
            extras::performance(*m_session), parent);
    case 3:
        return new AssessmentSection(*m_session, assessed[2], u"Allenamento, gara, gestione emotiva e attenzione"_s,
            extras::mental(*m_session), parent);
    default:
        return new PlanSection(*m_session, parent);
    }
}

void AthleteFormPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The other sections are built while the user reads the first, one per turn of the
    // event loop, so that switching to them later takes no time; not before the page has
    // been painted and looked at.
    if (!m_prebuildStarted) {
        m_prebuildStarted = true;
        QTimer::singleShot(prebuildDelay, this, &AthleteFormPage::buildNextSection);
        // A new athlete starts with the name; an existing sheet with no control singled out.
        const AthleteSheet &sheet = m_session->sheet();
        if (sheet.field(keys::nome).trimmed().isEmpty() && sheet.field(keys::cognome).trimmed().isEmpty()) {
            if (auto *name = section(0).findChild<OutlinedField *>(u"field-"_s + keys::nome))
                name->setFocus(Qt::OtherFocusReason);
        } else {
            setFocus(Qt::OtherFocusReason);
        }
    }
}

void AthleteFormPage::buildNextSection()
{
    for (int i = 0; i < sectionCount; ++i) {
        if (!m_built[i]) {
            section(i);
            QTimer::singleShot(0, this, &AthleteFormPage::buildNextSection);
            return;
        }
    }
}

void AthleteFormPage::keepBarLastInTabOrder(QWidget *section)
{
    QWidget *previous = lastInFocusChain(section);
    if (!previous)
        return;
    for (QAbstractButton *item : m_navigationBar->items()) {
        QWidget::setTabOrder(previous, item);
        previous = item;
    }
}

void AthleteFormPage::keyPressEvent(QKeyEvent *event)
{
    // What no control took: a field, a popup list or a dialog keeps its own Escape.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Q_EMIT backRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AthleteFormPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeNavigation();
}

void AthleteFormPage::placeNavigation()
{
    const bool rail = width() >= railFrom;
    m_rail->setVisible(rail);
    m_navigationBar->setVisible(!rail);
    const bool texts = width() >= textButtonsFrom;
    m_printButton->setText(texts ? u"Stampa"_s : QString());
    m_savePdfButton->setText(texts ? u"Salva PDF"_s : QString());
    // The card's name goes first where the bar gets narrow; its icon and its name for a screen reader stay.
    m_cardButton->setText(width() >= cardTextFrom ? u"Scheda di sintesi"_s : QString());
    // Narrow, the save state keeps its icon: whether the edits are stored shows at every width.
    m_saveState->setCompact(!texts);
}

} // namespace velmora
