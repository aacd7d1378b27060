// `report SHEET_ID [-o FILE]` and `report --all DIR`: the editor's "Salva PDF" for one
// sheet or for every sheet, with the logo of the stored branding unless `--logo` names one.
#include "cli_command.h"

#include "models/error.h"
#include "platform/atomic_file.h"
#include "repositories/athlete_repository.h"
#include "services/branding_store.h"
#include "services/pdf/pdf_file_name.h"
#include "services/pdf/pdf_export_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QSet>

namespace velmora::cli {

using namespace Qt::StringLiterals;

namespace {

std::optional<QByteArray> logoFor(const Invocation &invocation)
{
    if (invocation.options.contains(u"--logo"_s)) {
        const QString path = invocation.options.value(u"--logo"_s);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(u"Impossibile leggere il logo %1: %2"_s.arg(path, file.errorString()));
        QByteArray logo = file.readAll();
        // A logo named on the command line is checked; one stored is left out when broken.
        if (QImage::fromData(logo).isNull())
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

// "Rossi_Anna_S2025.pdf", then "Rossi_Anna_S2025_2.pdf" for the second sheet of the run
// that would take the same name.
QString uniqueName(const QString &name, QSet<QString> &taken)
{
    QString candidate = name;
    const QString stem = name.chopped(4); // ".pdf"
    for (int n = 2; taken.contains(candidate.toCaseFolded()); ++n)
        candidate = u"%1_%2.pdf"_s.arg(stem).arg(n);
    taken.insert(candidate.toCaseFolded());
    return candidate;
}

void writeReport(
    const AthleteSheet &sheet, const std::optional<QByteArray> &logo, const QString &path, QTextStream &out)
{
    writeFileAtomically(path, PdfExportService().build(sheet, logo));
    out << QDir::toNativeSeparators(path) << u'\n';
}

void report(const Invocation &invocation)
{
    const bool all = invocation.options.contains(u"--all"_s);
    if (all == !invocation.arguments.isEmpty() || (all && invocation.options.contains(u"-o"_s)))
        throw Error(u"Indicare l’identificativo di una scheda oppure --all CARTELLA"_s);

    const std::optional<QByteArray> logo = logoFor(invocation);
    const QList<AthleteSheet> sheets = AthleteRepository().findAll();
    if (!all) {
        const QString id = invocation.arguments.first();
        const auto sheet = std::find_if(sheets.cbegin(), sheets.cend(), [&](const auto &s) { return s.id() == id; });
        if (sheet == sheets.cend())
            throw Error(u"Nessuna scheda con identificativo %1"_s.arg(id));
        const QString path = invocation.options.value(u"-o"_s, pdfExportFileName(*sheet));
        writeReport(*sheet, logo, QFileInfo(path).absoluteFilePath(), invocation.out);
        return;
    }

    const QDir dir(invocation.options.value(u"--all"_s));
    if (!QDir().mkpath(dir.absolutePath()))
        throw Error(u"Impossibile creare la cartella %1"_s.arg(dir.absolutePath()));
    QSet<QString> taken;
    for (const AthleteSheet &sheet : sheets)
        writeReport(sheet, logo, dir.absoluteFilePath(uniqueName(pdfExportFileName(sheet), taken)), invocation.out);
}

const Registration registration { Command {
    .name = u"report"_s,
    .arguments = { u"SHEET_ID"_s },
    .options = { { u"-o"_s, u"FILE"_s }, { u"--all"_s, u"CARTELLA"_s }, { u"--logo"_s, u"FILE"_s } },
    .argumentsOptional = true,
    .summary = u"Salva il PDF della scheda SHEET_ID (predefinito: il nome usato dall’applicazione, nella cartella "
               u"corrente), oppure con --all quello di ogni scheda nella cartella CARTELLA; il logo è quello "
               u"dell’organizzazione salvato, se --logo non ne indica un altro"_s,
    .run = report,
    .failurePrefix = u"Errore durante il salvataggio del PDF: "_s,
    .application = [](int &argc, char **argv) -> std::unique_ptr<QCoreApplication> {
        // The report needs fonts, hence a GUI application, but never shows a window.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    },
} };

} // namespace

} // namespace velmora::cli
