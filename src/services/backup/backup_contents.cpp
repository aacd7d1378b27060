/*
 * Reads a backup document in one pass and keeps what an import needs to check and describe it.
 * DocumentReader walks the tables and their elements in document order, calling ContentsScanner.
 * The scanner records each sheet as an Entry, groups entries by id through m_ids and m_owners,
 * keeps five identity fields and the two technician settings, and remembers only the first row
 * fault. finish() then turns missing tables and that fault into a FormatError. Faults in the
 * checks and assessments tables are stored instead of thrown. The accessors rebuild sheet views
 * from the stored text indexes, and fingerprint() hashes each sheet's id and update time.
 */
#include "services/backup/backup_contents.h"

#include "data/assessment_definitions.h"
#include "database/schema.h"
#include "models/error.h"
#include "models/timestamp.h"
#include "repositories/settings_repository.h"
#include "services/backup/backup_tables.h"
#include "services/backup/sheet_fingerprint.h"

#include <array>

namespace velmora::backup {

using namespace Qt::StringLiterals;

namespace {

// The fields a scan keeps of each sheet, in the order of Owner::fields.
const std::array<std::string, 5> &identityKeys()
{
    static const std::array<std::string, 5> keysKept { keys::cognome.toStdString(), keys::nome.toStdString(),
        keys::dataScheda.toStdString(), keys::idAtleta.toStdString(), keys::dataNascita.toStdString() };
    return keysKept;
}

QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The order must match allTables(), since slotOf maps a table name to its position there;
// TableCount stands for any other name.
enum TableSlot { Sheets, Fields, Checks, Assessments, Settings, TableCount };

TableSlot slotOf(std::string_view table)
{
    for (int slot = 0; slot < TableCount; ++slot) {
        if (allTables()[std::size_t(slot)]->name == table)
            return TableSlot(slot);
    }
    return TableCount;
}

} // namespace

// The visitor of the one reading that fills a BackupContents.
class ContentsScanner final : public DocumentVisitor {
public:
    explicit ContentsScanner(BackupContents &contents) : m_contents(contents) { }

    void table(std::string_view name, bool isArray) override
    {
        const TableSlot slot = slotOf(name);
        // Set once a table follows the sheets. Child rows met earlier are kept, because the sheet
        // ids are not all known yet.
        if (m_reading == Sheets && slot != Sheets)
            m_sheetsRead = true;
        m_reading = slot;
        m_present[slot] = true;
        m_isArray[slot] = isArray;
    }

    void element(std::string_view name, const Row *row) override
    {
        const TableSlot slot = slotOf(name);
        if (!row) {
            m_notObject[slot] = true;
            return;
        }
        switch (slot) {
        case Sheets:
            sheet(*row);
            break;
        case Settings:
            setting(*row);
            break;
        case TableCount:
            break;
        default:
            child(slot, *row);
        }
    }

    // Throws the first fault, in the order an import meets them.
    void finish()
    {
        // These three tables must exist as arrays of objects before any row fault is reported.
        for (const TableSlot slot : { Sheets, Fields, Settings }) {
            if (!m_present[slot] || !m_isArray[slot])
                throw FormatError(u"Backup incompleto"_s);
            if (m_notObject[slot])
                throw FormatError(u"Dati non validi"_s);
        }
        if (m_problem)
            throw FormatError(message(*m_problem));
        // Only the first fault among these two tables is kept, and it does not throw.
        for (const TableSlot slot : { Checks, Assessments }) {
            if (!m_present[slot] || !m_isArray[slot])
                m_contents.m_childTablesProblem = u"Backup incompleto"_s;
            else if (m_notObject[slot])
                m_contents.m_childTablesProblem = u"Dati non validi"_s;
            if (m_contents.m_childTablesProblem)
                break;
        }
    }

private:
    struct Problem {
        QString text;
        // Whether `text` is the whole message, else what follows "Dati non validi: ".
        bool whole = false;
        std::string owner;
    };

    void record(QString problem, bool whole, std::string_view owner = {})
    {
        if (!m_problem)
            m_problem = Problem { std::move(problem), whole, std::string(owner) };
    }

    QString message(const Problem &problem) const
    {
        if (problem.whole)
            return problem.text;
        QString text = u"Dati non validi: "_s + problem.text;
        // Example: a field fault on a row whose sheet has surname A gets the sheet's description
        // appended by ofSheet; a row of an unknown id gets nothing appended.
        const std::uint32_t first = m_contents.firstWithId(problem.owner);
        if (first != TextIndex::none)
            text += u' ' + ofSheet(m_contents.sheet(first));
        return text;
    }

    std::uint32_t owner(std::string_view id)
    {
        // Each newly seen id gets an Owner appended, so m_owners stays indexed by the number m_ids
        // returns.
        const auto [number, added] = m_contents.m_ids.insert(id);
        if (added)
            m_contents.m_owners.emplace_back();
        return number;
    }

    void sheet(const Row &row)
    {
        const Cell *id = row.find(schema::sheets::id);
        if (!id || id->value.kind == Value::Kind::Null) {
            record(u"Scheda non valida"_s, true);
            return;
        }
        if (id->value.kind != Value::Kind::Text) {
            record(u"Scheda non valida: l’identificativo non è un testo"_s, true);
            return;
        }
        if (auto problem = rowProblem(sheetsTable(), row))
            record(std::move(*problem), false, id->value.text);
        BackupContents::Entry entry;
        entry.owner = owner(id->value.text);
        if (const auto first = textOf(row, schema::sheets::authorFirstName)) {
            entry.authorFirst = m_contents.m_text.add(*first);
            entry.hasAuthorFirst = true;
        }
        if (const auto last = textOf(row, schema::sheets::authorLastName)) {
            entry.authorLast = m_contents.m_text.add(*last);
            entry.hasAuthorLast = true;
        }
        // Always stored, as empty text when absent, so every sheet has a stamp for fingerprint().
        entry.updatedAt = m_contents.m_text.add(textOf(row, schema::sheets::updatedAt).value_or(std::string_view()));
        const auto index = std::uint32_t(m_contents.m_sheets.size());
        BackupContents::Owner &sheetOwner = m_contents.m_owners[entry.owner];
        // Entries that share one id form a chain through next. Example: id x at indexes 0 and 3
        // gives first 0, entry 0's next 3, last 3.
        if (sheetOwner.first == TextIndex::none)
            sheetOwner.first = index;
        else
            m_contents.m_sheets[sheetOwner.last].next = index;
        sheetOwner.last = index;
        m_contents.m_sheets.push_back(entry);
    }

    void child(TableSlot slot, const Row &row)
    {
        // Every child table names its sheet's column alike; a row of no sheet is never stored.
        const auto ownerId = textOf(row, schema::fields::athleteId);
        if (!ownerId)
            return;
        // Once the sheets are read, rows of ids with no sheet are skipped unchecked.
        if (m_sheetsRead && m_contents.firstWithId(*ownerId) == TextIndex::none)
            return;
        if (auto problem = rowProblem(*allTables()[slot], row)) {
            record(std::move(*problem), false, *ownerId);
            return;
        }
        if (slot != Fields)
            return;
        // Reached only for rows that rowProblem accepted.
        const std::string_view key = *textOf(row, schema::fields::key);
        const auto &kept = identityKeys();
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (key != kept[i])
                continue;
            BackupContents::Owner &sheetOwner = m_contents.m_owners[owner(*ownerId)];
            // Bit i marks identity key i as stored, so only the first field row for each key and
            // owner counts. Example: the fourth key sets bit 8.
            if (!(sheetOwner.found & (1u << i))) {
                sheetOwner.found |= 1u << i;
                sheetOwner.fields[i] = m_contents.m_text.add(*textOf(row, schema::fields::value));
            }
            return;
        }
    }

    void setting(const Row &row)
    {
        const auto key = textOf(row, schema::settings::key);
        if (!key)
            return;
        const bool first = *key == settingKeys::technicianFirstName.toStdString();
        if (!first && *key != settingKeys::technicianLastName.toStdString())
            return;
        // Later rows of the same setting key are ignored, even when the first one held no value.
        bool &seen = first ? m_technicianFirstSeen : m_technicianLastSeen;
        if (seen)
            return;
        seen = true;
        const Cell *value = row.find(schema::settings::value);
        if (!value || value->value.kind == Value::Kind::Null)
            return;
        if (value->value.kind != Value::Kind::Text) {
            record(u"Dati non validi: l’impostazione %1 del backup non è un testo"_s.arg(text(*key)), true);
            return;
        }
        (first ? m_contents.m_technicianFirst : m_contents.m_technicianLast) = text(value->value.text);
    }

    BackupContents &m_contents;
    TableSlot m_reading = TableCount;
    bool m_sheetsRead = false;
    bool m_present[TableCount] = {};
    bool m_isArray[TableCount] = {};
    bool m_notObject[TableCount] = {};
    bool m_technicianFirstSeen = false;
    bool m_technicianLastSeen = false;
    std::optional<Problem> m_problem;
};

BackupContents::Sheet BackupContents::sheet(qsizetype index) const
{
    const Entry &entry = m_sheets[std::size_t(index)];
    const Owner &owner = m_owners[entry.owner];
    // An identity field that was never stored reads as an empty view.
    const auto field = [&](int i) {
        return (owner.found & (1u << i)) ? m_text.text(owner.fields[i]) : std::string_view();
    };
    Sheet sheet;
    sheet.id = m_ids.text(entry.owner);
    sheet.updatedAt = m_text.text(entry.updatedAt);
    if (entry.hasAuthorFirst)
        sheet.authorFirstName = m_text.text(entry.authorFirst);
    if (entry.hasAuthorLast)
        sheet.authorLastName = m_text.text(entry.authorLast);
    sheet.surname = field(0);
    sheet.name = field(1);
    sheet.date = field(2);
    sheet.athleteCode = field(3);
    sheet.birthDate = field(4);
    return sheet;
}

std::uint32_t BackupContents::firstWithId(std::string_view id) const
{
    const std::uint32_t number = m_ids.find(id);
    return number == TextIndex::none ? TextIndex::none : m_owners[number].first;
}

QByteArray BackupContents::fingerprint() const
{
    std::vector<SheetStamp> stamps;
    stamps.reserve(m_sheets.size());
    for (const Entry &entry : m_sheets)
        stamps.emplace_back(std::string(m_ids.text(entry.owner)), std::string(m_text.text(entry.updatedAt)));
    return fingerprintOf(std::move(stamps));
}

BackupContents BackupContents::read(const DocumentReader::Source &source)
{
    BackupContents contents;
    ContentsScanner scanner(contents);
    // finish() runs after the whole document is read, so the recorded fault is the first one in
    // document order.
    DocumentReader(source, tableNames()).read(scanner);
    scanner.finish();
    return contents;
}

QString ofSheet(const BackupContents::Sheet &sheet)
{
    // Example: surname " A " and an empty name give "A".
    const QString who = (text(sheet.surname).trimmed() + u' ' + text(sheet.name).trimmed()).trimmed();
    const auto date = Timestamp::parse(text(sheet.date));
    const QString when = date ? dayMonthYearText(date->dateTime().date()) : QString();
    // Four phrasings, depending on whether a name, a parseable date, both or neither is present.
    if (who.isEmpty())
        return when.isEmpty() ? u"di una scheda senza nome"_s : u"della scheda del %1"_s.arg(when);
    return when.isEmpty() ? u"della scheda di %1"_s.arg(who) : u"della scheda di %1 del %2"_s.arg(who, when);
}

} // namespace velmora::backup
