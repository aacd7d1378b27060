/*
 * Merges or restores a backup by reading its document a second time, after a first reading has
 * filled BackupContents. MergePlan uses that first reading and the local database to decide which
 * sheets go in and under which author, and it also builds the athlete-by-athlete preview. merge
 * and restore then stream the plaintext again through writeAll, whose DocumentReader hands each
 * row to a RowsWriter. RowsWriter numbers sheet rows in document order and sends each child row to
 * every sheet sharing its athlete id. MergeWriter inserts only planned sheets under new ids,
 * RestoreWriter inserts rows unchanged, each row is checked again as it is written, and all the
 * writing happens in one transaction.
 */
#include "services/backup/backup_merge.h"

#include "backup/backup_file.h"
#include "data/assessment_definitions.h"
#include "database/raw_query.h"
#include "database/schema.h"
#include "models/athlete_groups.h"
#include "models/clock.h"
#include "models/error.h"
#include "models/sheet_identity.h"
#include "models/timestamp.h"
#include "repositories/settings_repository.h"
#include "services/backup/backup_contents.h"
#include "services/backup/backup_tables.h"
#include "services/backup/sheet_keys.h"

#include <QHash>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace velmora::backup {

using namespace Qt::StringLiterals;

namespace {

// Wraps the UTF-8 bytes kept by the first reading as a QString; the view's size is passed
// explicitly, so the bytes need no terminator.
QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The error raised when the second reading disagrees with the first, for instance a row that no
// longer passes its check or a sheet beyond those first counted.
FormatError changedMeanwhile()
{
    return FormatError(u"File VLM danneggiato o non autentico"_s);
}

// The plaintext of `reader` as a reading of its document takes it.
DocumentReader::Source sourceOf(BackupReader::Stream &stream)
{
    // The lambda holds `stream` by reference, so the source works only while that stream lives;
    // writeAll creates both in one scope.
    return [&stream] {
        return stream.next();
    };
}

// Checks a row again as it is written: the file is read anew, and what was checked the first
// time is what the tag vouches for only once the reading has ended.
void checkAgain(const TableDescription &table, const Row &row)
{
    if (rowProblem(table, row))
        throw changedMeanwhile();
}

// Writes the rows of a second reading of the document.
class RowsWriter : public DocumentVisitor {
public:
    // Table boundaries carry nothing to write; only elements reach the writers.
    RowsWriter(SQLite::Database &db, const BackupContents &contents) : m_writer(db), m_contents(contents) { }

    void table(std::string_view, bool) override { }

    // Null rows and settings rows are dropped, so neither writer ever writes a setting. Sheet rows
    // take the next index in document order, which must match the order in which BackupContents
    // numbered them.
    void element(std::string_view name, const Row *row) override
    {
        const TableDescription *table = tableNamed(name);
        if (!row || table == &settingsTable())
            return;
        if (table == &sheetsTable()) {
            // More sheet rows than the first reading counted means the file changed between the
            // readings, so the second reading is refused.
            if (m_sheet >= std::uint32_t(m_contents.sheetCount()))
                throw changedMeanwhile();
            sheet(m_sheet++, *row);
            return;
        }
        // A child row is attached to sheets by its athlete id text; a row without one belongs to
        // no sheet and is left out.
        const auto owner = textOf(*row, schema::fields::athleteId);
        if (!owner)
            return;
        // Every sheet carrying that id receives the row: with two sheets sharing id x, a field row
        // of x reaches both, and each writer decides which copies to keep.
        for (std::uint32_t s = m_contents.firstWithId(*owner); s != TextIndex::none; s = m_contents.nextWithSameId(s))
            child(*table, s, *row);
    }

protected:
    // Called once per sheet row, with its document index.
    virtual void sheet(std::uint32_t index, const Row &row) = 0;
    virtual void child(const TableDescription &table, std::uint32_t sheet, const Row &row) = 0;

    RowWriter m_writer;
    const BackupContents &m_contents;
    // Index of the next sheet row; it must keep pace with the numbering of BackupContents.
    std::uint32_t m_sheet = 0;
};

class MergeWriter final : public RowsWriter {
public:
    MergeWriter(SQLite::Database &db, const BackupContents &contents, const MergePlan &plan, const Clock &clock) :
        RowsWriter(db, contents),
        m_plan(plan),
        m_times(std::size_t(contents.sheetCount())),
        m_counts(std::size_t(contents.sheetCount()))
    {
        // The time is read anew for each sheet; the count goes up by inserted sheets only.
        std::uint32_t count = 0;
        // Counts go to inserted sheets only, in index order. With sheet 0 skipped and sheets 1 and
        // 2 inserted, sheet 1 gets count 0 and sheet 2 gets count 1, so their ids stay distinct
        // even when the clock returns the same value twice.
        for (qsizetype s = 0; s < contents.sheetCount(); ++s) {
            if (!plan.inserts(s))
                continue;
            m_times[std::size_t(s)] = clock.microsecondsSinceEpoch();
            m_counts[std::size_t(s)] = count++;
        }
    }

private:
    void sheet(std::uint32_t index, const Row &row) override
    {
        // Skipped sheets still took their index in RowsWriter, so the plan and the writer stay
        // aligned.
        if (!m_plan.inserts(index))
            return;
        checkAgain(sheetsTable(), row);
        // The row is copied with its id, author names and imported flag replaced: a sheet by the
        // local technician gets is_imported 0, any other sheet gets 1.
        m_writer.insert(sheetsTable(), row,
            { { schema::sheets::id, newId(index) },
                { schema::sheets::authorFirstName, m_plan.authorFirstName(index).toStdString() },
                { schema::sheets::authorLastName, m_plan.authorLastName(index).toStdString() },
                { schema::sheets::isImported, std::int64_t(m_plan.isOwn(index) ? 0 : 1) } });
    }

    void child(const TableDescription &table, std::uint32_t sheet, const Row &row) override
    {
        // Child rows of skipped sheets are dropped; for an inserted sheet, the copy is re-pointed
        // at the sheet's new id.
        if (!m_plan.inserts(sheet))
            return;
        checkAgain(table, row);
        m_writer.insert(table, row, { { schema::fields::athleteId, newId(sheet) } });
    }

    // "import_", the time, "_" and the count among the sheets inserted: made when it is needed,
    // a string kept for each of a million sheets would cost more than all the rest.
    std::string newId(std::uint32_t sheet) const
    {
        // For example, time 42 and count 3 give import_42_3. Both vectors are indexed by sheet and
        // hold meaningful values only for inserted sheets.
        return "import_" + std::to_string(m_times[sheet]) + '_' + std::to_string(m_counts[sheet]);
    }

    const MergePlan &m_plan;
    // One entry per sheet index; entries of skipped sheets stay zero and are never read.
    std::vector<qint64> m_times;
    std::vector<std::uint32_t> m_counts;
};

class RestoreWriter final : public RowsWriter {
public:
    using RowsWriter::RowsWriter;

private:
    // Restore keeps the backup's ids and authors as they are.
    void sheet(std::uint32_t, const Row &row) override
    {
        checkAgain(sheetsTable(), row);
        m_writer.insert(sheetsTable(), row);
    }

    // firstWithId gives the lowest index holding this id, so only that sheet takes the child row
    // and a duplicated id does not write its children twice.
    void child(const TableDescription &table, std::uint32_t sheet, const Row &row) override
    {
        // A row of two sheets with one id is one row: the key refuses the second sheet anyway.
        if (m_contents.firstWithId(m_contents.sheet(sheet).id) != sheet)
            return;
        checkAgain(table, row);
        m_writer.insert(table, row);
    }
};

// Reads the document again through `writer` inside one transaction; rows may come in any order,
// so the references to their sheets are checked at the commit.
void writeAll(SQLite::Database &db, BackupReader &reader, RowsWriter &writer, const std::function<void()> &before = {})
{
    // SQLiteCpp's Transaction rolls back when destroyed without a commit, so a throw anywhere
    // below, including inside `before`, leaves the database as it was.
    SQLite::Transaction transaction(db);
    // Foreign keys are checked only at commit, so a child row may precede its sheet in the
    // document.
    db.exec("PRAGMA defer_foreign_keys = ON");
    // Runs inside the transaction, so restore's deletions are undone if the reading then fails.
    if (before)
        before();
    BackupReader::Stream stream = reader.plaintext();
    // A reading ends where the stream did, once the tag held: only then are the rows kept.
    DocumentReader(sourceOf(stream), tableNames()).read(writer);
    transaction.commit();
}

} // namespace

// Scans sheets in backup order; a sheet goes in when its key is neither in the database nor met
// earlier in this backup. For example, if sheets 0 and 2 share a key absent from the database,
// sheet 0 is inserted, sheet 2 is skipped, and m_added ends at 1.
MergePlan::MergePlan(const BackupContents &contents, SQLite::Database &db) :
    m_contents(contents), m_inserts(std::size_t(contents.sheetCount())), m_own(std::size_t(contents.sheetCount()))
{
    // The local technician's names are folded once here and compared below with each folded
    // author; a missing setting counts as empty.
    const QString localFirst
        = identity::foldName(SettingsRepository::read(db, settingKeys::technicianFirstName).value_or(QString()));
    const QString localLast
        = identity::foldName(SettingsRepository::read(db, settingKeys::technicianLastName).value_or(QString()));
    const QSet<QString> existing = existingKeys(db);
    // Those of this backup met so far: a second sheet with the same key is skipped too.
    TextIndex added;
    for (qsizetype s = 0; s < contents.sheetCount(); ++s) {
        const BackupContents::Sheet sheet = contents.sheet(s);
        const QString first = authorFirstName(s);
        const QString last = authorLastName(s);
        const QString key = sheetKey(text(sheet.surname), text(sheet.name), text(sheet.date), last, first);
        // The database test comes first, so a key already stored is never placed in `added`.
        if (existing.contains(key) || !added.insert(key.toStdString()).second)
            continue;
        m_inserts[std::size_t(s)] = true;
        // Ownership is recorded only for inserted sheets; skipped sheets keep false.
        m_own[std::size_t(s)] = identity::foldName(first) == localFirst && identity::foldName(last) == localLast;
        ++m_added;
    }
}

QString MergePlan::authorFirstName(qsizetype index) const
{
    const BackupContents::Sheet sheet = m_contents.sheet(index);
    // A sheet without its own author first name falls back to the backup's technician.
    return sheet.authorFirstName ? text(*sheet.authorFirstName) : m_contents.technicianFirstName();
}

QString MergePlan::authorLastName(qsizetype index) const
{
    const BackupContents::Sheet sheet = m_contents.sheet(index);
    QString last = sheet.authorLastName ? text(*sheet.authorLastName) : m_contents.technicianLastName();
    // The label replaces the last name only when both names are blank after trimming; the first
    // name is returned unchanged.
    if (last.trimmed().isEmpty() && authorFirstName(index).trimmed().isEmpty())
        return u"Tecnico non indicato"_s;
    return last;
}

namespace {

// An athlete's birth date and card number: the first of its sheets that carry them.
struct AthleteMarks {
    QString birthDate;
    QString cardNumber;
    // Two sets of marks contradict only where both have a value and the values differ; an empty
    // birth date or card on either side never contradicts. For example, one athlete with only a
    // birth date and another with only a card do not contradict.
    bool contradicts(const AthleteMarks &other) const
    {
        return (!birthDate.isEmpty() && !other.birthDate.isEmpty() && birthDate != other.birthDate)
            || (!cardNumber.isEmpty() && !other.cardNumber.isEmpty() && cardNumber != other.cardNumber);
    }
};

AthleteMarks marksOf(const QList<athletes::Marks> &marks, const QList<qsizetype> &sheets)
{
    // Each mark comes from the first sheet of the group, in the group's order, where that mark is
    // non-empty.
    AthleteMarks result;
    for (const qsizetype s : sheets) {
        if (result.birthDate.isEmpty())
            result.birthDate = marks[s].birthDate;
        if (result.cardNumber.isEmpty())
            result.cardNumber = marks[s].cardNumber;
    }
    return result;
}

// The athletes of the local database by athlete key, with their marks.
QHash<QString, QList<AthleteMarks>> localAthletes(SQLite::Database &db)
{
    namespace f = schema::fields;
    namespace s = schema::sheets;
    struct Sheet {
        QString surname, name, code, birth, updated;
    };
    // Keyed by sheet id; each entry gathers the four fields from that sheet's field rows.
    QHash<QString, Sheet> sheets;
    RawQuery rows(db,
        schema::sql({ "SELECT f.", f::athleteId, ", f.", f::key, ", f.", f::value, ", s.", s::updatedAt, " FROM ",
            f::table, " f JOIN ", s::table, " s ON s.", s::id, " = f.", f::athleteId, " WHERE f.", f::key,
            " IN (?1, ?2, ?3, ?4)" }));
    // The four keys are bound as parameters; only field rows under them come back.
    rows.bindText(1, keys::cognome.toUtf8());
    rows.bindText(2, keys::nome.toUtf8());
    rows.bindText(3, keys::idAtleta.toUtf8());
    rows.bindText(4, keys::dataNascita.toUtf8());
    while (rows.next()) {
        Sheet &sheet = sheets[QString::fromUtf8(rows.text(0))];
        const QString key = QString::fromUtf8(rows.text(1));
        // The ternary below files the value under its key; any key other than the first three must
        // be the birth date, the only other key the query lets through.
        const QString value = QString::fromUtf8(rows.text(2));
        (key == keys::cognome           ? sheet.surname
                : key == keys::nome     ? sheet.name
                : key == keys::idAtleta ? sheet.code
                                        : sheet.birth)
            = value;
        sheet.updated = QString::fromUtf8(rows.text(3));
    }
    QList<athletes::Marks> marks;
    for (auto it = sheets.cbegin(); it != sheets.cend(); ++it) {
        // Each local sheet becomes marks under its athlete key; an unreadable updated time becomes
        // a default Timestamp.
        marks.append(athletes::Marks::of(identity::athleteKey(it->surname, it->name, it->code, it.key()), it->birth,
            it->code, Timestamp::parse(it->updated).value_or(Timestamp())));
    }
    QHash<QString, QList<AthleteMarks>> result;
    // Each group is filed under the key of its first sheet; several groups sharing one key stay
    // separate entries in the list.
    for (const QList<qsizetype> &athlete : athletes::group(marks))
        result[marks[athlete.first()].key].append(marksOf(marks, athlete));
    return result;
}

} // namespace

ImportPreview MergePlan::preview(SQLite::Database &db) const
{
    // One marks entry per backup sheet, sheet s at position s, so the indices in each group name
    // sheets of m_contents.
    QList<athletes::Marks> marks;
    marks.reserve(m_contents.sheetCount());
    for (qsizetype s = 0; s < m_contents.sheetCount(); ++s) {
        const BackupContents::Sheet sheet = m_contents.sheet(s);
        const QString code = text(sheet.athleteCode);
        marks.append(
            athletes::Marks::of(identity::athleteKey(text(sheet.surname), text(sheet.name), code, text(sheet.id)),
                text(sheet.birthDate), code, Timestamp::parse(text(sheet.updatedAt)).value_or(Timestamp())));
    }
    const QHash<QString, QList<AthleteMarks>> local = localAthletes(db);
    ImportPreview preview;
    for (const QList<qsizetype> &sheets : athletes::group(marks)) {
        const BackupContents::Sheet first = m_contents.sheet(sheets.first());
        AthleteImport athlete { .name = identity::displayName(text(first.surname), text(first.name)) };
        for (const qsizetype s : sheets) {
            const QString author = identity::authorName(authorFirstName(s), authorLastName(s));
            // Each author is listed once, in the order first met.
            if (!athlete.authors.contains(author))
                athlete.authors.append(author);
            ++athlete.sheets;
            // Adds to added or to present, through the reference the ternary picks.
            ++(inserts(s) ? athlete.added : athlete.present);
        }
        // Someone else of the same name is here already: the two will stand apart.
        const AthleteMarks incoming = marksOf(marks, sheets);
        const QList<AthleteMarks> namesakes = local.value(marks[sheets.first()].key);
        // The athlete is a namesake only when every local athlete with this key contradicts it; a
        // single compatible local athlete, or none at all, leaves the label empty.
        if (!namesakes.isEmpty() && std::all_of(namesakes.cbegin(), namesakes.cend(), [&](const AthleteMarks &other) {
                return incoming.contradicts(other);
            })) {
            // The birth-date message is used when any namesake differs in birth date; otherwise
            // the difference lies in the card.
            const bool birth = std::any_of(namesakes.cbegin(), namesakes.cend(), [&](const AthleteMarks &other) {
                return !incoming.birthDate.isEmpty() && !other.birthDate.isEmpty()
                    && incoming.birthDate != other.birthDate;
            });
            athlete.namesake = birth ? u"Omonimo: stesso nome, data di nascita diversa"_s
                                     : u"Omonimo: stesso nome, tessera diversa"_s;
        }
        preview.athletes.append(athlete);
    }
    // These totals cover the whole backup and come from the plan.
    preview.sheets = m_contents.sheetCount();
    preview.added = added();
    preview.present = present();
    return preview;
}

MergeResult merge(SQLite::Database &db, BackupReader &reader, const BackupContents &contents, const MergePlan &plan,
    const Clock &clock)
{
    // Child tables are checked only when something goes in; a plan adding nothing returns its
    // counts without reading the backup again.
    if (plan.added() > 0 && contents.childTablesProblem())
        throw FormatError(*contents.childTablesProblem());
    if (plan.added() > 0) {
        MergeWriter writer(db, contents, plan, clock);
        writeAll(db, reader, writer);
    }
    return MergeResult { plan.added(), plan.present() };
}

void restore(SQLite::Database &db, BackupReader &reader, const BackupContents &contents)
{
    if (contents.childTablesProblem())
        throw FormatError(*contents.childTablesProblem());
    // Every id is checked before the database is touched.
    for (qsizetype s = 0; s < contents.sheetCount(); ++s) {
        const BackupContents::Sheet sheet = contents.sheet(s);
        if (!isRestorableId(sheet.id))
            throw FormatError(u"Dati non validi: identificativo non ammesso %1"_s.arg(ofSheet(sheet)));
    }
    RestoreWriter writer(db, contents);
    // Child rows are deleted before sheets; the settings are left alone.
    writeAll(db, reader, writer, [&db] {
        for (const auto table : schema::childTables)
            db.exec(schema::sql({ "DELETE FROM ", table }));
        db.exec(schema::sql({ "DELETE FROM ", schema::sheets::table }));
    });
}

} // namespace velmora::backup
