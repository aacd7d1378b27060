// `report SHEET_ID [-o FILE] [--compare OTHER_ID]` and `report --all DIR`: the editor's "Salva PDF"
// for one sheet, compared with another of the athlete's if asked, or for every sheet, with the logo
// of the stored branding unless `--logo` names one.
#include "cli_command.h"
#include "cli_platform.h"

#include "images/image_reader.h"
#include "models/athlete_groups.h"
#include "platform/file_access.h"
#include "repositories/athlete_repository.h"
#include "services/branding_store.h"
#include "services/pdf/pdf_file_name.h"
#include "services/pdf/pdf_output_service.h"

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

std::optional<QByteArray> logoFor(const Invocation &invocation)
{
    if (invocation.options.contains(logoOption)) {
        QByteArray logo = readWholeFile(invocation.options.value(logoOption), u"il logo"_s).bytes;
        // A logo named on the command line is checked; one stored is left out when broken.
        if (!images::isReadable(logo))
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

// Writes the report of `sheet` to `path` as the editor's "Salva PDF" would; the failure's
// text, if it fails.
std::optional<QString> saveReport(
    const AthleteSheet &sheet, const std::optional<QByteArray> &logo, const QString &path, bool force)
{
    try {
        CliPlatform platform(path, force);
        PdfOutputService(platform).savePdf(sheet, logo);
        return std::nullopt;
    } catch (const std::bad_alloc &) {
        return u"memoria insufficiente"_s;
    } catch (const std::exception &error) {
        return errorMessage(error);
    }
}

// The name of the sheet `id`'s file: the same in a report of one sheet as in one of all,
// since names are chosen among every sheet of the database.
QString fileName(const QString &id)
{
    const QList<SheetSummary> summaries = AthleteRepository().summaries();
    const QStringList names = pdfExportFileNames(summaries);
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
    const QString path
        = QFileInfo(invocation.options.contains(outputOption) ? invocation.options.value(outputOption) : fileName(id))
              .absoluteFilePath();
    CliPlatform platform(path, invocation.options.contains(forceOption().name));
    PdfOutputService(platform).savePdf(*sheet, logo, earlier ? &*earlier : nullptr);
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

// Every sheet into one folder, on every core. Sheets are read one at a time on this thread,
// which owns the connection, and rendered on the pool; a few wait their turn, so that memory
// stays bounded by the pool and not the database. A sheet that fails is reported and the
// others go on; the files are listed in the order of the sheets.
void reportAll(const Invocation &invocation, const std::optional<QByteArray> &logo)
{
    // Read first: a database that cannot be read leaves no empty folder behind.
    const AthleteRepository repository;
    const QList<SheetSummary> summaries = repository.summaries();
    const QDir dir = outputFolder(invocation.options.value(allOption));
    const QStringList names = pdfExportFileNames(summaries);
    const bool force = invocation.options.contains(forceOption().name);

    qsizetype failed = 0;
    qsizetype listed = 0;
    std::vector<std::future<std::optional<QString>>> outcomes;
    outcomes.reserve(size_t(summaries.size()));
    // Lists the outcomes that are in, in order; waits for each when `all`.
    const auto list = [&](bool all) {
        for (; listed < qsizetype(outcomes.size()); ++listed) {
            auto &outcome = outcomes[size_t(listed)];
            if (!all && outcome.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                return;
            const SheetSummary &sheet = summaries[listed];
            if (const std::optional<QString> failure = outcome.get()) {
                ++failed;
                invocation.err << u"Errore durante il salvataggio del PDF della scheda %1 (%2): %3"_s.arg(
                    sheet.id, sheet.displayName(), *failure)
                               << Qt::endl;
            } else {
                invocation.out << QDir::toNativeSeparators(dir.absoluteFilePath(names[listed])) << Qt::endl;
            }
        }
    };

    const int threads = std::max(1, QThread::idealThreadCount());
    // Declared first so that it outlives the pool's last job, which releases it.
    QSemaphore room(2 * threads);
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    // The first report on this thread loads the fonts and images that the pool then shares.
    bool warm = false;
    for (qsizetype i = 0; i < summaries.size(); ++i) {
        std::optional<AthleteSheet> sheet;
        std::optional<QString> unread;
        try {
            sheet = repository.find(summaries[i].id);
            if (!sheet)
                unread = u"la scheda non c’è più"_s;
        } catch (const std::exception &error) {
            unread = errorMessage(error);
        }
        auto outcome = std::make_shared<std::promise<std::optional<QString>>>();
        outcomes.push_back(outcome->get_future());
        const QString path = dir.absoluteFilePath(names[i]);
        if (unread) {
            outcome->set_value(unread);
        } else if (!warm) {
            outcome->set_value(saveReport(*sheet, logo, path, force));
            warm = true;
        } else {
            room.acquire();
            pool.start([&, outcome, owned = std::move(*sheet), path] {
                outcome->set_value(saveReport(owned, logo, path, force));
                room.release();
            });
        }
        list(false);
    }
    list(true);

    const qsizetype created = summaries.size() - failed;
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
    if (invocation.options.contains(allOption))
        reportAll(invocation, logo);
    else
        reportOne(invocation, logo);
}

std::optional<QString> checkUsage(const QStringList &arguments, const QHash<QString, QString> &options)
{
    const bool all = options.contains(allOption);
    if (!all && arguments.isEmpty())
        return u"Indicare l’identificativo di una scheda oppure --all CARTELLA"_s;
    if (all && !arguments.isEmpty())
        return u"Indicare l’identificativo di una scheda oppure --all CARTELLA, non entrambi"_s;
    if (all && options.contains(outputOption))
        return u"-o vale per una sola scheda: con --all i file vanno nella CARTELLA"_s;
    if (all && options.contains(compareOption))
        return u"--compare vale per una sola scheda, non con --all"_s;
    if (!all && options.contains(compareOption) && options.value(compareOption) == arguments.first())
        return u"--compare indica un’altra scheda dello stesso atleta, non la stessa"_s;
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
            { allOption, u"CARTELLA"_s, u"Il PDF di ogni scheda, nella CARTELLA (creata se manca)"_s },
            { logoOption, u"FILE"_s, u"Il logo da stampare invece di quello dell’organizzazione salvato"_s },
            forceOption() },
        .argumentsOptional = true,
        .synopsis = u"(SHEET_ID [-o FILE] [--compare OTHER_ID] | --all CARTELLA) [--logo FILE] [--force]"_s,
        .summary = u"Salva il PDF della scheda SHEET_ID (nella cartella corrente, se -o non dice altro), con "
                   u"--compare il confronto con la scheda OTHER_ID dello stesso atleta, oppure con --all quello di "
                   u"ogni scheda; un file esistente è sostituito solo se è un PDF"_s,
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
