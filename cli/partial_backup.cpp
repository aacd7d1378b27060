/*
 * Narrows an export to chosen sheets and previews an import. exportSelection turns --athlete into
 * one athlete's sheet ids, by matching folded names over grouped summaries, or --sheet into
 * checked, deduplicated ids. It then follows the same path check, password prompt and export as a
 * whole-database export. checkSelection runs at parse time and keeps the two options apart.
 * previewImport reads a backup against a database opened read-only and prints per-athlete counts.
 */
#include "partial_backup.h"
#include "backup_password_input.h"
#include "cli_platform.h"

#include "data/assessment_definitions.h"
#include "database/app_database.h"
#include "models/athlete_groups.h"
#include "models/clock.h"
#include "models/sheet_identity.h"
#include "models/wording.h"
#include "repositories/athlete_repository.h"
#include "services/backup/backup_service.h"

#include <QSet>

#include <algorithm>

namespace velmora::cli {

using namespace Qt::StringLiterals;

namespace {

// An athlete as the listing shows it: its names and the ids of its sheets.
struct Athlete {
    QString surname;
    QString name;
    QStringList sheetIds;
    QString displayName() const { return identity::displayName(surname, name); }
};

// The athletes of the database, namesakes apart as the window keeps them, each with its sheets, in
// list order.
QList<Athlete> athletes(const QList<SheetSummary> &summaries)
{
    QList<Athlete> result;
    // Each group is a list of indexes into summaries. The athlete's names come from the group's
    // first sheet, trimmed.
    for (const QList<qsizetype> &sheets : athletes::group(summaries)) {
        const SheetSummary &first = summaries[sheets.first()];
        Athlete athlete { first.field(keys::cognome).trimmed(), first.field(keys::nome).trimmed(), {} };
        for (const qsizetype s : sheets)
            athlete.sheetIds.append(summaries[s].id);
        result.append(athlete);
    }
    return result;
}

QString folded(const QString &name)
{
    // simplified collapses runs of whitespace first, so "  Rossi   Mario " folds like "Rossi
    // Mario".
    return identity::foldName(name.simplified());
}

// One athlete a name may mean, with what tells it from another of the same name.
QString candidateLine(const Athlete &athlete)
{
    return u"  %1 (cognome «%2», nome «%3»): %4, id %5\n"_s.arg(athlete.displayName(), athlete.surname, athlete.name,
        wording::sheetCount(athlete.sheetIds.size()), athlete.sheetIds.join(u", "_s));
}

// The sheets of the one athlete `wanted` names; throws, listing who it might mean, when it
// names none or more than one.
QStringList athleteSheets(const QString &wanted)
{
    const QList<Athlete> all = athletes(AthleteRepository().summaries());
    QList<Athlete> exact;
    for (const Athlete &athlete : all) {
        if (folded(athlete.displayName()) == folded(wanted))
            exact.append(athlete);
    }
    // Exactly one athlete with that name yields its sheets. Zero or several fall through to the
    // error text built below.
    if (exact.size() == 1)
        return exact.first().sheetIds;
    QString text;
    // Namesakes are listed with surname, name and ids, so the user can pick sheets with --sheet.
    if (!exact.isEmpty()) {
        text = u"Più atleti si chiamano «%1»; scegli le schede con --sheet:\n"_s.arg(wanted);
        for (const Athlete &athlete : exact)
            text += candidateLine(athlete);
    } else {
        text = u"Nessun atleta si chiama «%1»"_s.arg(wanted);
        // Accents, case and word order aside: the names the coach may have meant.
        const QStringList words = identity::foldForSearch(wanted).split(u' ', Qt::SkipEmptyParts);
        QString near;
        for (const Athlete &athlete : all) {
            const QString name = identity::foldForSearch(athlete.displayName());
            if (std::any_of(words.cbegin(), words.cend(), [&](const QString &word) { return name.contains(word); }))
                near += candidateLine(athlete);
        }
        text += near.isEmpty() ? u"\n"_s : u". Atleti con un nome simile:\n"_s + near;
    }
    // Every branch leaves exactly one trailing newline, from a candidate line or the plain "\n",
    // and it is removed here.
    text.chop(1);
    // Reaching here always throws, so a failed match never exports anything.
    throw Failure(text);
}

// The ids given with --sheet, each once; throws when one is of no sheet.
QStringList chosenSheets(const QStringList &ids)
{
    QSet<QString> known;
    for (const SheetSummary &sheet : AthleteRepository().summaries())
        known.insert(sheet.id);
    QStringList result;
    for (const QString &id : ids) {
        // An unknown id fails before anything is written. Duplicates keep their first place, so
        // "--sheet a --sheet b --sheet a" gives a, b.
        if (!known.contains(id))
            throw Failure(u"Nessuna scheda ha l’identificativo «%1» (gli identificativi: velmora-cli list)"_s.arg(id));
        if (!result.contains(id))
            result.append(id);
    }
    return result;
}

} // namespace

const Option &athleteOption()
{
    static const Option option { u"--athlete"_s, u"\"COGNOME NOME\""_s,
        u"Esporta solo le schede dell’atleta con questo nome, come lo mostra l’elenco"_s };
    return option;
}

const Option &sheetOption()
{
    static const Option option { u"--sheet"_s, u"ID"_s,
        u"Esporta solo la scheda ID; ripetibile (gli identificativi: velmora-cli list)"_s };
    return option;
}

const Option &dryRunOption()
{
    static const Option option { u"--dry-run"_s, QString(),
        u"Mostra per ogni atleta le schede nuove e quelle già presenti, senza modificare il database"_s };
    return option;
}

std::optional<QString> checkSelection(const QStringList &, const QHash<QString, QString> &options)
{
    // The two options together are a usage error, reported before the command runs.
    if (options.contains(athleteOption().name) && options.contains(sheetOption().name))
        return u"%1 e %2 non vanno insieme"_s.arg(athleteOption().name, sheetOption().name);
    return std::nullopt;
}

bool exportSelection(const Invocation &invocation)
{
    const bool byAthlete = invocation.options.contains(athleteOption().name);
    // Returning false tells exportDatabase to export the whole database itself.
    if (!byAthlete && !invocation.options.contains(sheetOption().name))
        return false;
    const QString athlete = invocation.options.value(athleteOption().name);
    // Ids are resolved, and may throw, before the target path is checked or a password is asked.
    const QStringList ids
        = byAthlete ? athleteSheets(athlete) : chosenSheets(invocation.values.value(sheetOption().name));
    const SystemClock clock;
    const BackupService service = BackupService::ofApplicationDatabase(clock);
    CliPlatform platform(invocation.arguments.first(), invocation.options.contains(forceOption().name));
    const QString path = *platform.chooseFileToSave(QString(), QString(), { u"vlm"_s });
    const std::optional<backup::BackupPassword> password = newBackupPassword(invocation);
    // The ids are passed as the selection; the result counts only the sheets written.
    const ExportResult result = service.exportTo(path, ids, password ? &*password : nullptr);
    const QString count = wording::sheetCount(result.sheetCount);
    invocation.out << (byAthlete ? u"Atleta esportato (%1): %2"_s.arg(athlete.simplified(), count)
                                 : u"Schede esportate: %1"_s.arg(count))
                   << Qt::endl;
    return true;
}

void previewImport(const Invocation &invocation)
{
    // A database that is not there yet is not made for a look.
    AppDatabase::instance().setReadingOnly(true);
    // The reading-only flag set above applies when the database is opened here.
    const SystemClock clock;
    const BackupService service = BackupService::ofApplicationDatabase(clock);
    // openBackup asks for the password only when the backup is protected.
    const ImportPreview preview = service.preview(openBackup(invocation, invocation.arguments.first()));
    QTextStream &out = invocation.out;
    out << u"Anteprima dell’importazione: il database non è stato modificato."_s << u'\n';
    for (const AthleteImport &athlete : preview.athletes) {
        out << u"%1 (%2): %3 nel file, %4\n"_s.arg(athlete.name, athlete.authors.join(u", "_s),
            wording::sheetCount(athlete.sheets), wording::importCounts(athlete.added, athlete.present));
        // A namesake note is printed only for the athletes that have one.
        if (!athlete.namesake.isEmpty())
            out << u"  "_s << athlete.namesake << u'\n';
    }
    // The "nothing new" line appears only when the file holds sheets and none of them would be
    // added.
    if (preview.sheets > 0 && preview.added == 0)
        out << wording::nothingNew(preview.sheets) << u'\n';
    out << u"Totale: %1 nel file, %2"_s.arg(
        wording::sheetCount(preview.sheets), wording::importCounts(preview.added, preview.present))
        << Qt::endl;
}

} // namespace velmora::cli
