// `report SHEET_ID [-o FILE] [--compare OTHER_ID]` and `report --all DIR`: the editor's "Salva PDF"
// for one sheet, compared with another of the athlete's if asked, or for every sheet, with the logo
// of the stored branding unless `--logo` names one.
#include "cli_command.h"
#include "cli_platform.h"

#include "database/app_database.h"
#include "models/athlete_groups.h"
#include "platform/file_access.h"
#include "repositories/athlete_repository.h"
#include "services/branding_store.h"
#include "services/pdf/pdf_document_theme.h"
#include "services/pdf/pdf_file_name.h"
#include "services/pdf/pdf_output_service.h"
#include "services/reports/report_batch.h"
#include "services/reports/report_plan.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace velmora::cli {

using namespace Qt::StringLiterals;

namespace {

const QString allOption = u"--all"_s;
const QString outputOption = u"-o"_s;
const QString logoOption = u"--logo"_s;
const QString compareOption = u"--compare"_s;
const QString cardOption = u"--card"_s;
const QString athleteOption = u"--athlete"_s;
const QString clubOption = u"--club"_s;
const QString folderOption = u"--dir"_s;
const QString combinedOption = u"--combined"_s;
const QString latestOption = u"--latest"_s;
const QString comparePreviousOption = u"--compare-previous"_s;

// The options that make a batch of reports rather than one.
const QStringList &batchOptions()
{
    static const QStringList options { allOption, athleteOption, clubOption, folderOption, combinedOption, latestOption,
        comparePreviousOption };
    return options;
}

bool isBatch(const QHash<QString, QString> &options)
{
    return std::any_of(batchOptions().cbegin(), batchOptions().cend(),
        [&](const QString &option) { return options.contains(option); });
}

std::optional<QByteArray> logoFor(const Invocation &invocation)
{
    if (invocation.options.contains(logoOption)) {
        QByteArray logo = readWholeFile(invocation.options.value(logoOption), u"il logo"_s).bytes;
        // A logo named on the command line is checked; one stored is left out when broken.
        if (!pdf::PdfDocumentTheme::isReadableLogo(logo))
            throw Error(u"Il logo dell’organizzazione non è un’immagine leggibile"_s);
        return logo;
    }
    // As the application: a stored logo that cannot be read leaves the report without one.
    try {
        return BrandingStore().load().logoBytes();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The name of the sheet `id`'s file: the same in a report of one sheet as in one of all,
// since names are chosen among every sheet of the database.
QString fileName(const QString &id, ReportKind kind)
{
    const QList<SheetSummary> summaries = AthleteRepository().summaries();
    const QStringList names = pdfExportFileNames(summaries, kind);
    for (qsizetype i = 0; i < summaries.size(); ++i) {
        if (summaries[i].id == id)
            return names[i];
    }
    return {};
}

void reportOne(const Invocation &invocation, const std::optional<QByteArray> &logo)
{
    const QString id = invocation.arguments.first();
    const std::optional<AthleteSheet> sheet = AthleteRepository().find(id);
    if (!sheet)
        throw Failure(u"Nessuna scheda con identificativo %1"_s.arg(id));
    std::optional<AthleteSheet> earlier;
    if (invocation.options.contains(compareOption)) {
        const QString otherId = invocation.options.value(compareOption);
        earlier = AthleteRepository().find(otherId);
        if (!earlier)
            throw Failure(u"La scheda %1 non esiste"_s.arg(otherId));
        const QList<SheetSummary> same = athletes::sheetsOfAthlete(AthleteRepository().summaries(), id);
        if (std::none_of(same.cbegin(), same.cend(), [&](const SheetSummary &s) { return s.id == otherId; }))
            throw Failure(u"La scheda %1 è di un altro atleta"_s.arg(otherId));
    }
    const ReportKind kind = invocation.options.contains(cardOption) ? ReportKind::Card : ReportKind::Full;
    const QString path = QFileInfo(
        invocation.options.contains(outputOption) ? invocation.options.value(outputOption) : fileName(id, kind))
                             .absoluteFilePath();
    CliPlatform platform(path, invocation.options.contains(forceOption().name));
    PdfOutputService(platform).savePdf(*sheet, logo, earlier ? &*earlier : nullptr, kind);
    invocation.out << QDir::toNativeSeparators(path) << Qt::endl;
}

QDir outputFolder(const QString &path)
{
    const QDir dir(QFileInfo(path).absoluteFilePath());
    errno = 0;
    if (!QDir().mkpath(dir.absolutePath())) {
        const QString cause = QFileInfo(dir.absolutePath()).exists() ? u"esiste già un file con questo nome"_s
            : errno != 0                                             ? fileErrorCause(errno)
                                                                     : u"motivo sconosciuto"_s;
        throw Error(
            u"Impossibile creare la cartella %1: %2"_s.arg(QDir::toNativeSeparators(dir.absolutePath()), cause));
    }
    return dir;
}

// The reports of a batch: every sheet (`--all`), or the athletes chosen by name or club; one
// file each in a folder, or all of them in one (`--combined`). Sheets are read on this thread,
// which owns the connection, rendered on every core, and each file is written as soon as it
// is ready, so memory stays bounded by the cores and not the database. A sheet that fails is
// reported and the others go on; the files are listed in the order of the sheets.
// The reports the command line asks for, planned over the database's list of sheets, which is
// let go once they are: only the plan stays while they are made.
reports::BatchRequest plannedBatch(const Invocation &invocation, const std::optional<QByteArray> &logo)
{
    const QList<SheetSummary> summaries = AthleteRepository().summaries();
    // Listing touched every page of the file; the reports read through a connection of their own.
    AppDatabase::instance().releaseMappedPages();

    reports::BatchOptions options;
    options.kind = invocation.options.contains(cardOption) ? ReportKind::Card : ReportKind::Full;
    options.sheets = invocation.options.contains(latestOption) ? reports::BatchOptions::Sheets::Latest
                                                               : reports::BatchOptions::Sheets::All;
    options.compare = invocation.options.contains(comparePreviousOption);
    QList<QList<SheetSummary>> chosen;
    if (invocation.options.contains(athleteOption) || invocation.options.contains(clubOption)) {
        for (const QString &name : invocation.values.value(athleteOption)) {
            const QList<QList<SheetSummary>> named = reports::athletesNamed(summaries, name);
            if (named.isEmpty())
                throw Failure(u"Nessun atleta si chiama «%1» (i nomi: velmora-cli list)"_s.arg(name));
            chosen += named;
        }
        for (const QString &club : invocation.values.value(clubOption)) {
            const QList<QList<SheetSummary>> members = reports::athletesOfClub(summaries, club);
            if (members.isEmpty())
                throw Failure(u"Nessun atleta della società «%1»"_s.arg(club));
            chosen += members;
        }
    } else {
        chosen = reports::athletesAmong(summaries);
    }
    reports::BatchRequest request {
        .reports = reports::planReports(chosen, summaries, options),
        .kind = options.kind,
        .logo = logo,
    };
    // --all lists the sheets as the database does, most recently updated first.
    if (invocation.options.contains(allOption)) {
        QHash<QString, qsizetype> order;
        for (qsizetype i = 0; i < summaries.size(); ++i)
            order.insert(summaries[i].id, i);
        std::stable_sort(request.reports.begin(), request.reports.end(),
            [&](const reports::PlannedReport &a, const reports::PlannedReport &b) {
                return order.value(a.sheetId) < order.value(b.sheetId);
            });
    }
    return request;
}

void reportBatch(const Invocation &invocation, const std::optional<QByteArray> &logo)
{
    // Read first: a database that cannot be read leaves no empty folder behind.
    reports::BatchRequest request = plannedBatch(invocation, logo);
    const bool force = invocation.options.contains(forceOption().name);
    if (invocation.options.contains(combinedOption)) {
        request.combinedFile = QFileInfo(invocation.options.value(combinedOption)).absoluteFilePath();
        // The same check as the file of one report: only a PDF is replaced without --force.
        CliPlatform(request.combinedFile, force).chooseFileToSave({}, {}, { u"pdf"_s });
    } else {
        const QString folder = invocation.options.contains(allOption) ? invocation.options.value(allOption)
                                                                      : invocation.options.value(folderOption);
        request.folder = outputFolder(folder).absolutePath();
    }

    const reports::BatchIo io {
        .read = reports::sheetReader(AppDatabase::instance().path()),
        .write =
            [&](const QString &path, const QByteArray &bytes) {
                CliPlatform(path, force).saveFile({}, {}, { u"pdf"_s }, bytes);
                invocation.out << QDir::toNativeSeparators(path) << Qt::endl;
            },
        .threads = std::max(1, QThread::idealThreadCount()),
    };
    const reports::BatchResult result = reports::runBatch(request, io);
    for (const reports::BatchFailure &failure : result.failures) {
        invocation.err << u"Errore durante il salvataggio del PDF della scheda %1 (%2): %3"_s.arg(
            failure.sheetId, failure.athlete, failure.cause)
                       << Qt::endl;
    }
    const qsizetype failed = result.failures.size();
    const qsizetype created = request.combinedFile.isEmpty() ? result.written.size() : request.reports.size() - failed;
    const QString summary = u"%1 %2, %3 %4"_s.arg(created)
                                .arg(created == 1 ? u"report creato"_s : u"report creati"_s)
                                .arg(failed)
                                .arg(failed == 1 ? u"non riuscito"_s : u"non riusciti"_s);
    if (failed > 0)
        throw Failure(summary);
    invocation.err << summary << Qt::endl;
}

void report(const Invocation &invocation)
{
    const std::optional<QByteArray> logo = logoFor(invocation);
    if (isBatch(invocation.options))
        reportBatch(invocation, logo);
    else
        reportOne(invocation, logo);
}

std::optional<QString> checkUsage(const QStringList &arguments, const QHash<QString, QString> &options)
{
    const bool all = options.contains(allOption);
    const bool batch = isBatch(options);
    if (!batch && arguments.isEmpty())
        return u"Indicare l’identificativo di una scheda oppure --all CARTELLA, --dir CARTELLA o --combined FILE"_s;
    if (all && !arguments.isEmpty())
        return u"Indicare l’identificativo di una scheda oppure --all CARTELLA, non entrambi"_s;
    if (batch && !arguments.isEmpty())
        return u"Indicare l’identificativo di una scheda oppure una scelta di atleti, non entrambi"_s;
    if (all && options.contains(outputOption))
        return u"-o vale per una sola scheda: con --all i file vanno nella CARTELLA"_s;
    if (batch && options.contains(outputOption))
        return u"-o vale per una sola scheda: per più schede i file vanno nella CARTELLA o nel FILE di --combined"_s;
    if (all && options.contains(compareOption))
        return u"--compare vale per una sola scheda, non con --all"_s;
    if (batch && options.contains(compareOption))
        return u"--compare vale per una sola scheda: per più schede --compare-previous"_s;
    if (!batch && options.contains(compareOption) && options.value(compareOption) == arguments.first())
        return u"--compare indica un’altra scheda dello stesso atleta, non la stessa"_s;
    if (!batch)
        return std::nullopt;
    const int outputs = int(options.contains(allOption)) + int(options.contains(folderOption))
        + int(options.contains(combinedOption));
    if (outputs != 1)
        return u"Indicare dove vanno i report: --all CARTELLA, --dir CARTELLA oppure --combined FILE, uno solo"_s;
    if (all && (options.contains(athleteOption) || options.contains(clubOption)))
        return u"--all vale per ogni scheda: con --athlete o --club indicare --dir CARTELLA o --combined FILE"_s;
    if (options.contains(folderOption) && !options.contains(athleteOption) && !options.contains(clubOption))
        return u"--dir vale con --athlete o --club; per ogni scheda --all CARTELLA"_s;
    return std::nullopt;
}

} // namespace

Command reportCommand()
{
    return {
        .name = u"report"_s,
        .arguments = { u"SHEET_ID"_s },
        .options = { { outputOption, u"FILE"_s, u"Il file del PDF (predefinito: il nome usato dall’applicazione)"_s },
            { compareOption, u"OTHER_ID"_s,
                u"Il report del confronto con la scheda OTHER_ID, un’altra dello stesso atleta"_s },
            { cardOption, {}, u"La scheda di sintesi di una pagina invece del report completo"_s },
            { allOption, u"CARTELLA"_s, u"Il PDF di ogni scheda, nella CARTELLA (creata se manca)"_s },
            { athleteOption, u"\"COGNOME NOME\""_s,
                u"Le schede dell’atleta con questo nome (ripetibile; gli omonimi ciascuno per sé)"_s },
            { clubOption, u"SOCIETÀ"_s, u"Le schede degli atleti della società (ripetibile)"_s },
            { folderOption, u"CARTELLA"_s, u"Con --athlete o --club: un PDF per scheda, nella CARTELLA"_s },
            { combinedOption, u"FILE"_s, u"Tutti i report in un solo PDF (senza scelta: ogni atleta)"_s },
            { latestOption, {}, u"Solo l’ultima scheda di ogni atleta"_s },
            { comparePreviousOption, {}, u"Ogni scheda confrontata con la precedente dello stesso atleta"_s },
            { logoOption, u"FILE"_s, u"Il logo da stampare invece di quello dell’organizzazione salvato"_s },
            forceOption() },
        .argumentsOptional = true,
        .synopsis = u"(SHEET_ID [-o FILE] [--compare OTHER_ID] | --all CARTELLA | [--athlete \"COGNOME NOME\"] "
                    u"[--club SOCIETÀ] (--dir CARTELLA | --combined FILE)) [--latest] [--compare-previous] [--card] "
                    u"[--logo FILE] [--force]"_s,
        .summary = u"Salva il PDF della scheda SHEET_ID (nella cartella corrente, se -o non dice altro), con "
                   u"--compare il confronto con la scheda OTHER_ID dello stesso atleta; oppure i report di più schede: "
                   u"di ogni scheda con --all, degli atleti scelti per nome o società, uno per scheda in una cartella "
                   u"o tutti in un solo PDF; con --card la scheda di sintesi di una pagina; un file esistente è "
                   u"sostituito solo se è un PDF"_s,
        .checkUsage = checkUsage,
        .run = report,
        .onlyReads = true,
        .failurePrefix = u"Errore durante il salvataggio del PDF: "_s,
        .application = [](int &argc, char **argv) -> std::unique_ptr<QCoreApplication> {
#ifdef __GLIBC__
            // A report's buffers grow past glibc's threshold for mapping memory of its own, and the
            // workers' arenas hand memory back after every report: both end in page faults that
            // cost a fifth of a batch. The process keeps its memory instead.
            mallopt(M_MMAP_THRESHOLD, 32 << 20);
            mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
            // The report needs fonts, hence a GUI application, but never shows a window.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            return std::make_unique<QGuiApplication>(argc, argv);
        },
    };
}

} // namespace velmora::cli
