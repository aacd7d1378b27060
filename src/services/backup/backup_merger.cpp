/*
 * Merges a decoded backup document into the database in one pass over its sheets, or previews the
 * merge by doing the same work and rolling it back. run first decodes the sheet, field and
 * settings tables. Then, for each sheet, it takes the author from the sheet or from the backup's
 * technician and builds a key from the athlete names and sheet date. A sheet whose key is already
 * known is skipped; any other is inserted under a new id together with its fields, checks and
 * assessments. Each inserted key joins the known set, so a later duplicate in the same backup is
 * skipped.
 */
#include "services/backup/backup_merger.h"

#include "data/assessment_definitions.h"
#include "database/database_error.h"
#include "database/schema.h"
#include "models/clock.h"
#include "models/sheet_identity.h"
#include "models/timestamp.h"
#include "repositories/settings_repository.h"
#include "services/backup/backup_rows.h"
#include "services/backup/row_inserter.h"
#include "services/backup/sheet_keys.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <optional>

namespace velmora {

using namespace Qt::StringLiterals;
using backup::Cell;
using backup::ChildRows;
using backup::Json;
using backup::Row;
namespace schema_sheets = schema::sheets;

namespace {

// The text of a sheet member that stands for a name; `fallback` when it is missing or null.
QString sheetText(const Row &sheet, std::string_view member, const QString &fallback, const QString &id)
{
    // An absent or null member gives the fallback; any other non-text value stops the whole
    // import.
    const Cell *cell = backup::findMember(sheet, member);
    if (!cell || cell->isNull())
        return fallback;
    if (!cell->isText())
        throw FormatError(u"Scheda %1 non valida: %2 non è un testo"_s.arg(id, QLatin1StringView(member)));
    return cell->text();
}

// The value of the first of the sheet's field rows under `key`; empty when there is none.
QString fieldValue(const std::vector<const Row *> &fields, const QString &key, const QString &id)
{
    // Each row's key text is compared as UTF-8 bytes. Rows whose key is missing or not text are
    // passed over, and the first match wins even when its value is null.
    const std::string wanted = key.toStdString();
    for (const Row *row : fields) {
        const Cell *fieldKey = backup::findMember(*row, schema::fields::key);
        if (!fieldKey || !fieldKey->isText() || fieldKey->value->get_ref<const std::string &>() != wanted)
            continue;
        const Cell *value = backup::findMember(*row, schema::fields::value);
        if (!value || value->isNull())
            return QString();
        if (!value->isText())
            throw FormatError(u"Scheda %1 non valida: il campo %2 non è un testo"_s.arg(id, key));
        return value->text();
    }
    return QString();
}

// A sheet whose times cannot be read would make every later loading of the list fail.
void checkTimes(const Row &sheet, const QString &id)
{
    // Only text times are parsed; absent or non-text times pass unchecked.
    for (const auto member : { schema_sheets::createdAt, schema_sheets::updatedAt }) {
        const Cell *cell = backup::findMember(sheet, member);
        if (cell && cell->isText() && !Timestamp::parse(cell->text())) {
            throw FormatError(u"Scheda %1 non valida: %2 non è una data e ora (%3)"_s.arg(
                id, QString::fromUtf8(member.data(), qsizetype(member.size())), cell->text()));
        }
    }
}

} // namespace

MergeResult BackupMerger::merge(const backup::Document &document) const
{
    return run(document, true);
}

MergeResult BackupMerger::preview(const backup::Document &document) const
{
    return run(document, false);
}

// `keep` decides whether the transaction is committed at the end; everything before that is
// identical for merge and preview.
MergeResult BackupMerger::run(const backup::Document &document, bool keep) const
{
    return withDatabaseContext(u"Importazione del backup non riuscita"_s, [&] {
        // Validated whole before the database is touched.
        const std::vector<Row> sheets = backup::decodeRows(document, schema_sheets::table);
        const ChildRows fields(backup::decodeRows(document, schema::fields::table));
        const std::vector<Row> settings = backup::decodeRows(document, schema::settings::table);

        // A missing local setting counts as empty.
        const QString localFirst = SettingsRepository::read(m_db, settingKeys::technicianFirstName).value_or(QString());
        const QString localLast = SettingsRepository::read(m_db, settingKeys::technicianLastName).value_or(QString());
        const QString backupFirst = backup::settingValue(settings, settingKeys::technicianFirstName);
        const QString backupLast = backup::settingValue(settings, settingKeys::technicianLastName);
        // Not const: each inserted key is added, so a later sheet with the same key in this backup
        // is skipped.
        QSet<QString> existing = backup::existingKeys(m_db);

        SQLite::Transaction transaction(m_db);
        backup::RowInserter inserter(m_db);
        // Checked when the first sheet to be inserted reaches them, and decoded only once.
        std::optional<ChildRows> checks;
        std::optional<ChildRows> assessments;
        MergeResult result;
        // Sheets are handled in document order, which decides which of two duplicates goes in and
        // the count inside each new id.
        for (const Row &sheet : sheets) {
            const Cell *idCell = backup::findMember(sheet, schema_sheets::id);
            // A sheet without an id, or with a null one, aborts the whole import.
            if (!idCell || idCell->isNull())
                throw FormatError(u"Scheda non valida"_s);
            if (!idCell->isText())
                throw FormatError(u"Scheda non valida: l’identificativo non è un testo"_s);
            const std::string &oldId = idCell->value->get_ref<const std::string &>();
            const QString id = idCell->text();
            // The sheet's field rows, found by its id in the backup.
            const std::vector<const Row *> &sheetFields = fields.ofSheet(oldId);

            const QString authorFirst = sheetText(sheet, schema_sheets::authorFirstName, backupFirst, id);
            QString authorLast = sheetText(sheet, schema_sheets::authorLastName, backupLast, id);
            // The label stands in for the last name only when both names are blank after trimming.
            if (authorFirst.trimmed().isEmpty() && authorLast.trimmed().isEmpty())
                authorLast = u"Tecnico non indicato"_s;
            const QString surname = fieldValue(sheetFields, keys::cognome, id);
            const QString name = fieldValue(sheetFields, keys::nome, id);
            const QString key = backup::sheetKey(
                surname, name, fieldValue(sheetFields, keys::dataScheda, id), authorLast, authorFirst);
            // Recorded before the skip test, so result.sheets lists every sheet together with
            // whether it went in.
            result.sheets.append(ReadSheet { id, surname, name, fieldValue(sheetFields, keys::idAtleta, id),
                authorFirst, authorLast, !existing.contains(key) });
            if (existing.contains(key)) {
                result.skipped.append(id);
                continue;
            }
            existing.insert(key);
            // Times are checked only for sheets that are inserted.
            checkTimes(sheet, id);

            // The number of sheets inserted so far: the third inserted sheet gets _2 even if the
            // clock repeats a microsecond.
            const qsizetype count = result.inserted.size();
            const std::string newId
                = "import_" + std::to_string(m_clock.microsecondsSinceEpoch()) + "_" + std::to_string(count);
            // Both sides are folded, so names that fold alike count as the local technician.
            const bool own = identity::foldName(authorFirst) == identity::foldName(localFirst)
                && identity::foldName(authorLast) == identity::foldName(localLast);
            inserter.insert(schema_sheets::table, sheet,
                { { schema_sheets::id, newId }, { schema_sheets::authorFirstName, authorFirst.toStdString() },
                    { schema_sheets::authorLastName, authorLast.toStdString() },
                    { schema_sheets::isImported, own ? 0 : 1 } });
            for (const Row *row : sheetFields)
                inserter.insert(schema::fields::table, *row, { { schema::fields::athleteId, newId } });
            // Decoded at the first insert, so a backup whose sheets are all present never needs a
            // checks or assessments table, and one missing them fails only once a sheet goes in.
            if (!checks)
                checks.emplace(backup::decodeRows(document, schema::checks::table));
            for (const Row *row : checks->ofSheet(oldId))
                inserter.insert(schema::checks::table, *row, { { schema::checks::athleteId, newId } });
            if (!assessments)
                assessments.emplace(backup::decodeRows(document, schema::assessments::table));
            for (const Row *row : assessments->ofSheet(oldId))
                inserter.insert(schema::assessments::table, *row, { { schema::assessments::athleteId, newId } });
            result.inserted.append(MergedSheet { id, QString::fromStdString(newId) });
        }
        // Without the commit the transaction's end rolls every insert back.
        if (keep)
            transaction.commit();
        return result;
    });
}

} // namespace velmora
