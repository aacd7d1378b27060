#include "services/backup/database_backup_service.h"

#include "data/assessment_definitions.h"
#include "database/app_database.h"
#include "database/database_error.h"
#include "models/timestamp.h"
#include "platform/platform.h"
#include "services/backup/backup_document.h"
#include "services/backup/backup_rows.h"
#include "services/backup/backup_writer.h"
#include "services/backup/row_inserter.h"
#include "services/backup/sheet_keys.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <chrono>
#include <optional>

namespace velmora {

using namespace Qt::StringLiterals;
using backup::Cell;
using backup::ChildRows;
using backup::Json;
using backup::Row;

namespace {

constexpr const char *technicianFirstName = "technician_first_name";
constexpr const char *technicianLastName = "technician_last_name";

// The text of a sheet member that stands for a name; `fallback` when it is missing or null.
QString sheetText(const Row &sheet, std::string_view member, const QString &fallback, const QString &id)
{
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
    const std::string wanted = key.toStdString();
    for (const Row *row : fields) {
        const Cell *fieldKey = backup::findMember(*row, "field_key");
        if (!fieldKey || !fieldKey->isText() || fieldKey->value->get_ref<const std::string &>() != wanted)
            continue;
        const Cell *value = backup::findMember(*row, "value");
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
    for (const char *member : { "created_at", "updated_at" }) {
        const Cell *cell = backup::findMember(sheet, member);
        if (cell && cell->isText() && !Timestamp::parse(cell->text())) {
            throw FormatError(u"Scheda %1 non valida: %2 non è una data e ora (%3)"_s.arg(
                id, QLatin1StringView(member), cell->text()));
        }
    }
}

std::string newIdentifier(int count)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return "import_" + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) + "_"
        + std::to_string(count);
}

} // namespace

DatabaseBackupService::DatabaseBackupService(VlmBackupCodec codec, Platform &platform) :
    m_codec(std::move(codec)), m_platform(platform)
{
}

QByteArray DatabaseBackupService::backupFile() const
{
    QByteArray document = withDatabaseContext(u"Impossibile leggere il database da esportare"_s,
        [] { return backup::writeDocument(AppDatabase::instance().connection()); });
    return m_codec.encrypt(std::move(document));
}

bool DatabaseBackupService::exportDatabase() const
{
    const QByteArray file = backupFile();
    return m_platform.saveFile(u"Esporta database"_s, u"velmora_backup.vlm"_s, { u"vlm"_s }, file).has_value();
}

bool DatabaseBackupService::importDatabase() const
{
    std::optional<OpenedFile> opened = m_platform.openFile({ u"vlm"_s });
    if (!opened)
        return false;
    importBackupFile(std::exchange(opened->bytes, {}));
    return true;
}

int DatabaseBackupService::importBackupFile(QByteArray file) const
{
    QByteArray plaintext = m_codec.decrypt(std::move(file));
    const Json document = backup::parseDocument(plaintext);
    plaintext = QByteArray();
    if (!backup::isBackupDocument(document))
        throw FormatError(u"Formato del backup non valido"_s);
    return mergeBackup(document);
}

int DatabaseBackupService::mergeBackup(const Json &document) const
{
    return withDatabaseContext(u"Importazione del backup non riuscita"_s, [&] {
        // Validated whole before the database is touched.
        const std::vector<Row> sheets = backup::decodeRows(document, "athlete_sheets");
        const ChildRows fields(backup::decodeRows(document, "athlete_fields"));
        const std::vector<Row> settings = backup::decodeRows(document, "settings");

        SQLite::Database &db = AppDatabase::instance().connection();
        const QString localFirst = backup::localSetting(db, technicianFirstName);
        const QString localLast = backup::localSetting(db, technicianLastName);
        const QString backupFirst = backup::settingValue(settings, technicianFirstName);
        const QString backupLast = backup::settingValue(settings, technicianLastName);
        QSet<QString> existing = backup::existingKeys(db);

        SQLite::Transaction transaction(db);
        backup::RowInserter inserter(db);
        // Checked when the first sheet to be inserted reaches them, and decoded only once.
        std::optional<ChildRows> checks;
        std::optional<ChildRows> assessments;
        int count = 0;
        for (const Row &sheet : sheets) {
            const Cell *idCell = backup::findMember(sheet, "id");
            if (!idCell || idCell->isNull())
                throw FormatError(u"Scheda non valida"_s);
            if (!idCell->isText())
                throw FormatError(u"Scheda non valida: l’identificativo non è un testo"_s);
            const std::string &oldId = idCell->value->get_ref<const std::string &>();
            const QString id = idCell->text();
            const std::vector<const Row *> &sheetFields = fields.ofSheet(oldId);

            const QString authorFirst = sheetText(sheet, "author_first_name", backupFirst, id);
            QString authorLast = sheetText(sheet, "author_last_name", backupLast, id);
            if (authorFirst.trimmed().isEmpty() && authorLast.trimmed().isEmpty())
                authorLast = u"Tecnico non indicato"_s;
            const QString key
                = backup::sheetKey(fieldValue(sheetFields, keys::cognome, id), fieldValue(sheetFields, keys::nome, id),
                    fieldValue(sheetFields, keys::dataScheda, id), authorLast, authorFirst);
            if (existing.contains(key))
                continue;
            existing.insert(key);
            checkTimes(sheet, id);

            const std::string newId = newIdentifier(count);
            const bool own = backup::sameName(authorFirst, localFirst) && backup::sameName(authorLast, localLast);
            inserter.insert("athlete_sheets", sheet,
                { { "id", newId }, { "author_first_name", authorFirst.toStdString() },
                    { "author_last_name", authorLast.toStdString() }, { "is_imported", own ? 0 : 1 } });
            for (const Row *row : sheetFields)
                inserter.insert("athlete_fields", *row, { { "athlete_id", newId } });
            if (!checks)
                checks.emplace(backup::decodeRows(document, "athlete_checks"));
            for (const Row *row : checks->ofSheet(oldId))
                inserter.insert("athlete_checks", *row, { { "athlete_id", newId } });
            if (!assessments)
                assessments.emplace(backup::decodeRows(document, "assessments"));
            for (const Row *row : assessments->ofSheet(oldId))
                inserter.insert("assessments", *row, { { "athlete_id", newId } });
            ++count;
        }
        transaction.commit();
        return count;
    });
}

} // namespace velmora
