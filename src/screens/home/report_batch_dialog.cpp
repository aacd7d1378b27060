/*
 * Runs the "Report PDF" batch for a set of athletes in one Dialog with three pages, options,
 * progress and end, shown one at a time. create() turns the options into a reports::BatchRequest
 * through planReports, makes the folder if needed, asks about existing files and hands the request
 * to the owned ReportBatch, whose progressed, finished and failed signals drive the other two
 * pages. showPage decides which page, buttons, focus and default button are shown; finished and
 * failedToStart then adjust "Apri cartella". Each progress and result text is also pushed to
 * screen readers through announce.
 */
#include "screens/home/report_batch_dialog.h"

#include "models/timestamp.h"
#include "platform/machine_settings.h"
#include "platform/platform.h"
#include "widgets/buttons.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// The values are indices of the pages in the order the constructor adds them to m_pages, which
// showPage relies on.
enum Page { OptionsPage, ProgressPage, EndPage };
// Button ids in each two-option group; First is checked at start and read back by options().
enum Choice { First, Second };

// Passed both to dialogFolders::startFolder and to dialogFolders::remember, so the folder
// remembered when a batch starts is the one offered next time.
const QStringList reportExtensions { u"pdf"_s };

QLabel *sectionLabel(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Two choices, the first checked; each radio button is named by its text and described by the
// question it answers, as a screen reader announces it.
QButtonGroup *choice(QWidget *owner, QVBoxLayout *layout, const QString &objectName, const QString &question,
    const QString &first, const QString &second)
{
    // Owned by `owner`; ids 0 and 1 are the Choice values, so checkedId() compares against First
    // and Second.
    auto *group = new QButtonGroup(owner);
    const QStringList texts { first, second };
    for (int i = 0; i < 2; ++i) {
        auto *button = new QRadioButton(texts[i]);
        // Object names get a "-first" or "-second" suffix, e.g. "batch-files-first".
        button->setObjectName(objectName + (i == 0 ? u"-first"_s : u"-second"_s));
        button->setAccessibleDescription(question);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    group->button(First)->setChecked(true);
    return group;
}

QString reportsText(qsizetype count)
{
    // Singular only for exactly one; 0 gives "0 report creati".
    return count == 1 ? u"1 report creato"_s : u"%1 report creati"_s.arg(count);
}

} // namespace

// Asks only when something would be overwritten; an empty `existing` returns Replace at once. The
// answer stays empty when the dialog is cancelled or closed, which create() takes as stop.
std::optional<reports::Overwrite> askOverwrite(QWidget *parent, const QStringList &existing)
{
    if (existing.isEmpty())
        return reports::Overwrite::Replace;
    Dialog dialog(u"File già presenti"_s, parent);
    dialog.setObjectName(u"overwrite-dialog"_s);
    // One file is named by its file name only; more get a count, e.g. 3 gives "3 file esistono già
    // in questa cartella.".
    const QString text = existing.size() == 1
        ? u"Il file %1 esiste già in questa cartella."_s.arg(QFileInfo(existing.first()).fileName())
        : u"%1 file esistono già in questa cartella."_s.arg(existing.size());
    auto *content = new QLabel(text + u" Sostituirli con i nuovi o mantenere entrambi?"_s);
    content->setObjectName(u"dialog-text"_s);
    content->setWordWrap(true);
    dialog.body().addWidget(content);
    dialog.addCancelButton(u"Annulla"_s);
    QPushButton *keep = dialog.addTextButton(u"Mantieni entrambi"_s);
    keep->setObjectName(u"overwrite-keep"_s);
    QPushButton *replace = dialog.addMainButton(u"Sostituisci"_s);
    replace->setObjectName(u"overwrite-replace"_s);
    // Return alone never replaces a file: keeping both loses nothing.
    replace->setDefault(false);
    replace->setAutoDefault(false);
    // Keep both takes the default and the focus, so Return or Space right away never replaces.
    keep->setDefault(true);
    keep->setFocus(Qt::OtherFocusReason);
    std::optional<reports::Overwrite> answer;
    QObject::connect(keep, &QPushButton::clicked, &dialog, [&] {
        answer = reports::Overwrite::KeepBoth;
        dialog.accept();
    });
    QObject::connect(replace, &QPushButton::clicked, &dialog, [&] {
        answer = reports::Overwrite::Replace;
        dialog.accept();
    });
    dialog.exec();
    return answer;
}

// The batch is a child of the dialog, so it ends with it; the athlete and sheet lists are taken by
// value and moved in.
ReportBatchDialog::ReportBatchDialog(Platform &platform, QList<QList<SheetSummary>> athletes, QList<SheetSummary> all,
    std::optional<QByteArray> logo, const QString &chosen, QWidget *parent) :
    Dialog(u"Report PDF"_s, parent),
    m_platform(platform),
    m_athletes(std::move(athletes)),
    m_all(std::move(all)),
    m_logo(std::move(logo)),
    m_batch(new reports::ReportBatch(this)),
    m_pages(new QWidget)
{
    setObjectName(u"report-batch-dialog"_s);
    setAccessibleName(u"Report PDF"_s);
    // `chosen` comes plural; for one athlete its last letter becomes 'o', e.g. "selezionati" gives
    // "1 atleta selezionato". Made before buildOptions, which places it.
    const qsizetype count = m_athletes.size();
    m_chosen = new QLabel(
        count == 1 ? u"1 atleta %1"_s.arg(chosen.chopped(1) + u'o') : u"%1 atleti %2"_s.arg(count).arg(chosen));
    m_chosen->setObjectName(u"batch-athletes"_s);
    // One page shown at a time; a hidden one takes no room, so the dialog is as tall as the page.
    auto *pages = new QVBoxLayout(m_pages);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->addWidget(buildOptions());
    pages->addWidget(buildProgress());
    pages->addWidget(buildEnd());
    body().addWidget(m_pages);

    // Two "Annulla" buttons: m_cancel closes before a start, m_stop cancels a running batch;
    // showPage shows one at a time.
    m_cancel = addCancelButton(u"Annulla"_s);
    m_stop = addTextButton(u"Annulla"_s);
    m_stop->setObjectName(u"batch-cancel"_s);
    m_stop->setAccessibleName(u"Annulla i report"_s);
    m_openFolder = addTextButton(u"Apri cartella"_s);
    m_openFolder->setObjectName(u"open-folder-button"_s);
    m_close = addMainButton(u"Chiudi"_s);
    m_close->setObjectName(u"batch-close"_s);
    m_create = addMainButton(u"Crea report"_s);
    m_create->setObjectName(u"batch-create"_s);
    connect(m_create, &QPushButton::clicked, this, &ReportBatchDialog::create);
    // Reports already under way are awaited. Disabling m_stop makes a second click or a close do
    // nothing more, and keeps progressed() from overwriting this waiting text.
    connect(m_stop, &QPushButton::clicked, this, [this] {
        m_batch->cancel();
        m_stop->setEnabled(false);
        m_current->setText(u"Annullamento: si attende la fine dei report in corso…"_s);
        announce(m_current);
    });
    // m_target is either the folder or the combined PDF; for a file its containing folder is
    // opened.
    connect(m_openFolder, &QPushButton::clicked, this, [this] {
        const QFileInfo target(m_target);
        m_platform.showFolder(target.isDir() ? target.absoluteFilePath() : target.absolutePath());
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_batch, &reports::ReportBatch::progressed, this, &ReportBatchDialog::progressed);
    connect(m_batch, &reports::ReportBatch::finished, this, &ReportBatchDialog::finished);
    connect(m_batch, &reports::ReportBatch::failed, this, &ReportBatchDialog::failedToStart);

    // As wide as a phone-sized window allows, and no wider than reads well.
    const QWidget *window = parent ? parent->window() : nullptr;
    // The parent window's width minus 96, kept between 280 and 460: a 400 px window gives 304, a
    // 1200 px one 460, and no parent 460.
    const int room = window ? window->width() - 96 : 460;
    setContentWidth(std::clamp(room, 280, 460));
    // Needs m_folderLabel, so it must follow buildOptions.
    setFolder(dialogFolders::startFolder(reportExtensions));
    showPage(OptionsPage);
}

ReportBatchDialog::~ReportBatchDialog() = default;

QWidget *ReportBatchDialog::buildOptions()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_chosen);
    layout->addSpacing(6);

    layout->addWidget(sectionLabel(u"Cartella"_s));
    auto *folderRow = new QHBoxLayout;
    m_folderLabel = new QLabel;
    m_folderLabel->setObjectName(u"batch-folder"_s);
    // An ignored horizontal size lets a long path be cut instead of widening the dialog; the full
    // path stays in the tooltip and accessible name.
    m_folderLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPushButton *change = buttons::outlined(u"Cambia…"_s, u"folder_open"_s);
    change->setObjectName(u"batch-choose-folder"_s);
    change->setAccessibleName(u"Cambia cartella"_s);
    connect(change, &QPushButton::clicked, this, &ReportBatchDialog::chooseFolder);
    folderRow->addWidget(m_folderLabel, 1);
    folderRow->addWidget(change);
    layout->addLayout(folderRow);
    layout->addSpacing(6);

    layout->addWidget(sectionLabel(u"Schede"_s));
    m_sheets = choice(this, layout, u"batch-sheets"_s, u"Schede"_s, u"L’ultima scheda di ogni atleta"_s,
        u"Tutte le schede di ogni atleta"_s);
    m_compare = new QCheckBox(u"Confronta ogni scheda con la precedente dell’atleta"_s);
    m_compare->setObjectName(u"batch-compare"_s);
    layout->addWidget(m_compare);
    layout->addSpacing(6);

    layout->addWidget(sectionLabel(u"Contenuto"_s));
    m_kind = choice(this, layout, u"batch-kind"_s, u"Contenuto"_s, u"Il report completo"_s,
        u"La scheda di sintesi (una pagina per l’atleta e la famiglia)"_s);
    layout->addSpacing(6);

    layout->addWidget(sectionLabel(u"File"_s));
    m_files = choice(
        this, layout, u"batch-files"_s, u"File"_s, u"Un PDF per scheda"_s, u"Un solo PDF con tutti i report"_s);
    return page;
}

QWidget *ReportBatchDialog::buildProgress()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_progressText = new QLabel;
    m_progressText->setObjectName(u"batch-count"_s);
    QFont font = m_progressText->font();
    font.setPixelSize(18);
    m_progressText->setFont(font);
    m_progress = new QProgressBar;
    m_progress->setObjectName(u"batch-progress"_s);
    m_progress->setAccessibleName(u"Avanzamento dei report"_s);
    m_progress->setTextVisible(false);
    m_current = new QLabel;
    m_current->setObjectName(u"batch-current"_s);
    m_current->setWordWrap(true);
    layout->addWidget(m_progressText);
    layout->addWidget(m_progress);
    layout->addWidget(m_current);
    layout->addStretch(1);
    return page;
}

QWidget *ReportBatchDialog::buildEnd()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_endText = new QLabel;
    m_endText->setObjectName(u"batch-result"_s);
    m_endText->setWordWrap(true);
    m_endText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_failures = new QLabel;
    m_failures->setObjectName(u"batch-failures"_s);
    m_failures->setWordWrap(true);
    m_failures->setTextFormat(Qt::PlainText);
    m_failures->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(m_endText);
    layout->addWidget(m_failures);
    layout->addStretch(1);
    return page;
}

void ReportBatchDialog::setFolder(const QString &folder)
{
    m_folder = folder;
    const QString shown = QDir::toNativeSeparators(folder);
    m_folderLabel->setText(shown);
    m_folderLabel->setToolTip(shown);
    m_folderLabel->setAccessibleName(u"Cartella dei report: "_s + shown);
}

void ReportBatchDialog::chooseFolder()
{
    if (const std::optional<QString> chosen = m_platform.chooseFolder(u"Cartella dei report"_s, m_folder))
        setFolder(*chosen);
}

// Maps the checked ids: First gives the latest sheet, the full report and one PDF per sheet;
// Second gives all sheets, the summary card and one combined PDF.
reports::BatchOptions ReportBatchDialog::options() const
{
    return {
        .sheets
        = m_sheets->checkedId() == First ? reports::BatchOptions::Sheets::Latest : reports::BatchOptions::Sheets::All,
        .compare = m_compare->isChecked(),
        .combined = m_files->checkedId() == Second,
        .kind = m_kind->checkedId() == First ? ReportKind::Full : ReportKind::Card,
    };
}

reports::BatchRequest ReportBatchDialog::request() const
{
    const reports::BatchOptions chosen = options();
    reports::BatchRequest request {
        .reports = reports::planReports(m_athletes, m_all, chosen),
        .kind = chosen.kind,
        .folder = m_folder,
        .logo = m_logo,
    };
    // Only in combined mode is a single file named, "Report_" or "Schede_di_sintesi_" followed by
    // today's ISO date, inside the chosen folder.
    if (chosen.combined) {
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        request.combinedFile = QDir(m_folder).filePath(
            (chosen.kind == ReportKind::Card ? u"Schede_di_sintesi_%1.pdf"_s : u"Report_%1.pdf"_s).arg(day));
    }
    return request;
}

bool ReportBatchDialog::isRunning() const
{
    return m_batch->isRunning();
}

// A second start while running is ignored. An empty plan goes straight to the end page without
// touching the disk; otherwise the folder is made, existing files are asked about, and only then
// is the folder remembered and the progress page shown.
void ReportBatchDialog::create()
{
    if (isRunning())
        return;
    reports::BatchRequest batch = request();
    if (batch.reports.isEmpty()) {
        m_endText->setText(u"Nessuna scheda da mettere nei report."_s);
        m_failures->clear();
        showPage(EndPage);
        return;
    }
    // A missing folder is created with its parents; if that fails the end page shows why.
    if (!QFileInfo(m_folder).isDir() && !QDir().mkpath(m_folder)) {
        failedToStart(u"Impossibile creare la cartella %1"_s.arg(QDir::toNativeSeparators(m_folder)));
        return;
    }
    // Cancelling this question returns to nothing: the options page stays as it was and nothing is
    // written.
    const std::optional<reports::Overwrite> overwrite = askOverwrite(this, reports::existingFiles(batch));
    if (!overwrite)
        return;
    batch.overwrite = *overwrite;
    dialogFolders::remember(reportExtensions, m_folder);
    // Kept for "Apri cartella" and for finished() to tell a combined run from separate files.
    m_target = batch.combinedFile.isEmpty() ? m_folder : batch.combinedFile;
    m_progress->setRange(0, int(batch.reports.size()));
    m_progress->setValue(0);
    showPage(ProgressPage);
    // Called directly so the page reads "0 di N" and "Preparazione dei report…" before the first
    // signal.
    progressed(0, int(batch.reports.size()), QString());
    m_batch->start(std::move(batch));
}

// Escape or the window's close during a run act as m_stop; once it is disabled they are ignored
// until the batch ends.
void ReportBatchDialog::reject()
{
    // Closing while reports are made stops them; the end is shown once the last is done.
    if (isRunning()) {
        if (m_stop->isEnabled())
            m_stop->click();
        return;
    }
    Dialog::reject();
}

void ReportBatchDialog::progressed(int done, int total, const QString &athlete)
{
    // The maximum is set again from `total` as the batch reports it.
    m_progress->setMaximum(total);
    m_progress->setValue(done);
    m_progressText->setText(u"%1 di %2"_s.arg(done).arg(total));
    m_progress->setAccessibleDescription(m_progressText->text());
    if (m_stop->isEnabled())
        m_current->setText(athlete.isEmpty() ? u"Preparazione dei report…"_s : u"Fatto: "_s + athlete);
    announce(m_progressText);
}

void ReportBatchDialog::finished(const reports::BatchResult &result)
{
    m_result = result;
    const QString where = QDir::toNativeSeparators(m_target);
    // Combined when the target ends in ".pdf" and is not a folder. Then made is the planned count
    // minus failures when a file was written, e.g. 10 planned with 2 failed gives 8, and 0 when
    // nothing was written; otherwise it is the number of files written.
    const bool combined = m_target.endsWith(u".pdf"_s, Qt::CaseInsensitive) && !QFileInfo(m_target).isDir();
    const qsizetype made = combined ? (result.written.isEmpty() ? 0 : m_progress->maximum() - result.failures.size())
                                    : result.written.size();
    QString text;
    if (result.cancelled && made == 0)
        text = u"Report annullati: nessun file creato."_s;
    else if (result.cancelled)
        text = reportsText(made) + u" in "_s + where + u", poi annullati gli altri."_s;
    else if (made == 0)
        text = u"Nessun report creato."_s;
    else
        text = reportsText(made) + u" in "_s
            + (combined && !result.written.isEmpty() ? QDir::toNativeSeparators(result.written.first()) : where);
    m_endText->setText(text);
    QStringList failures;
    // One line per failed sheet: athlete, date and cause.
    for (const reports::BatchFailure &failure : result.failures)
        failures.append(u"• %1 del %2: %3"_s.arg(failure.athlete, failure.date, failure.cause));
    // Plain text, so names and causes are never read as markup.
    m_failures->setText(failures.isEmpty()
            ? QString()
            : (failures.size() == 1 ? u"Non riuscito:\n"_s : u"Non riusciti (%1):\n"_s.arg(failures.size()))
                + failures.join(u'\n'));
    m_failures->setVisible(!failures.isEmpty());
    showPage(EndPage);
    // Overrides showPage: the folder is offered only when at least one report was made.
    m_openFolder->setVisible(made > 0);
    announce(m_endText);
    // Emitted on both ends, after a result and after a failed start.
    Q_EMIT batchFinished();
}

void ReportBatchDialog::failedToStart(const QString &message)
{
    // Cleared, so no result of an earlier run is left.
    m_result = reports::BatchResult {};
    m_endText->setText(u"Impossibile creare i report: "_s + message);
    m_failures->hide();
    showPage(EndPage);
    // showPage has just shown it; nothing was written here.
    m_openFolder->hide();
    announce(m_endText);
    Q_EMIT batchFinished();
}

void ReportBatchDialog::showPage(int page)
{
    // Only the page at index `page` is visible; hidden ones take no room, so adjustSize fits the
    // dialog to the page shown.
    for (int i = 0; i < m_pages->layout()->count(); ++i)
        m_pages->layout()->itemAt(i)->widget()->setVisible(i == page);
    m_cancel->setVisible(page == OptionsPage);
    m_create->setVisible(page == OptionsPage);
    m_stop->setVisible(page == ProgressPage);
    // Re-enabled each time the progress page shows, so a cancel of an earlier run does not carry
    // over.
    m_stop->setEnabled(page == ProgressPage);
    m_openFolder->setVisible(page == EndPage);
    m_close->setVisible(page == EndPage);
    if (page == OptionsPage)
        m_create->setFocus(Qt::OtherFocusReason);
    else if (page == ProgressPage)
        m_stop->setFocus(Qt::OtherFocusReason);
    else
        m_close->setFocus(Qt::OtherFocusReason);
    // Return creates on the options page and closes on the end page; on the progress page neither
    // is default.
    m_create->setDefault(page == OptionsPage);
    m_close->setDefault(page == EndPage);
    adjustSize();
}

// Only called with QLabels. The accessible name takes the label's text, then NameChanged and Alert
// make screen readers speak it without moving the focus.
void ReportBatchDialog::announce(QWidget *widget)
{
    // What a screen reader says as the batch goes on and ends.
    widget->setAccessibleName(static_cast<QLabel *>(widget)->text());
    QAccessibleEvent changed(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    QAccessibleEvent alert(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace velmora
