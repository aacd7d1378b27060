#include "repositories/sheet_loader.h"

#include "database/app_database.h"
#include "database/database_error.h"
#include "database/raw_query.h"

#include <QHash>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <variant>

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// Each thread holds its own connection; beyond a few they only contend for memory.
constexpr int maxThreads = 4;
// Rowid ranges per table and thread: enough for the threads to finish together, few
// enough that a sheet's rows are seldom cut in two.
constexpr int rangesPerThread = 3;

bool isText(const RawQuery &row, int column)
{
    return row.type(column) == SQLITE_TEXT;
}

QString sheetError(const QString &id, const QString &problem)
{
    return u"Scheda %1 non valida nel database %2: %3"_s.arg(id, AppDatabase::instance().path(), problem);
}

// ---- The sheet rows

struct SheetHeader {
    AthleteSheet::Init init;
    QByteArrayView rawId; // in the arena of the load
    std::optional<std::span<const char>> photo;
};

// Author names repeat from sheet to sheet: the same bytes share one string.
class RepeatedText {
public:
    QString get(QByteArrayView raw)
    {
        if (raw != QByteArrayView(m_raw)) {
            m_raw = raw.toByteArray();
            m_text = QString::fromUtf8(raw);
        }
        return m_text;
    }

private:
    QByteArray m_raw;
    QString m_text;
};

Timestamp parseTimestamp(const RawQuery &row, int column, const QString &id, const QString &name)
{
    if (!isText(row, column))
        throw DatabaseError(sheetError(id, u"%1 mancante"_s.arg(name)));
    const auto raw = row.text(column);
    const auto parsed = Timestamp::parse(QString::fromUtf8(raw));
    if (!parsed)
        throw DatabaseError(sheetError(id, u"%1 non valida (%2)"_s.arg(name, QString::fromUtf8(raw))));
    return *parsed;
}

QString optionalText(const RawQuery &row, int column, const QString &id, const QString &name, RepeatedText &cache)
{
    const int type = row.type(column);
    if (type == SQLITE_NULL)
        return QString();
    if (type != SQLITE_TEXT)
        throw DatabaseError(sheetError(id, u"%1 non è un testo"_s.arg(name)));
    return cache.get(row.text(column));
}

std::vector<SheetHeader> readSheetRows(SQLite::Database &db, PackedArena &arena)
{
    RawQuery row(db,
        "SELECT id, created_at, updated_at, photo, author_first_name, author_last_name, "
        "is_imported FROM athlete_sheets ORDER BY updated_at DESC");
    RepeatedText firstNames;
    RepeatedText lastNames;
    std::vector<SheetHeader> sheets;
    while (row.next()) {
        if (!isText(row, 0)) {
            throw DatabaseError(
                u"Scheda senza identificativo valido nel database %1"_s.arg(AppDatabase::instance().path()));
        }
        SheetHeader sheet;
        sheet.rawId = arena.copy(row.text(0)).bytes();
        const QString id = QString::fromUtf8(sheet.rawId);
        sheet.init.id = id;
        sheet.init.createdAt = parseTimestamp(row, 1, id, u"data di creazione"_s);
        sheet.init.updatedAt = parseTimestamp(row, 2, id, u"data di modifica"_s);
        if (row.type(3) != SQLITE_NULL) {
            const PackedText photo = arena.copy(row.blob(3));
            sheet.photo = std::span<const char>(photo.data, photo.size);
        }
        sheet.init.authorFirstName = optionalText(row, 4, id, u"nome dell’autore"_s, firstNames);
        sheet.init.authorLastName = optionalText(row, 5, id, u"cognome dell’autore"_s, lastNames);
        sheet.init.isImported = row.type(6) == SQLITE_INTEGER && row.integer(6) == 1;
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

// ---- Reading the child tables, range by range

using SheetPositions = QHash<QByteArray, quint32>;

// Child rows come grouped by sheet (each save writes them together), so the sheet of the
// last row is almost always the sheet of the next.
class SheetFinder {
public:
    SheetFinder(const SheetPositions &positions, const std::vector<SheetHeader> &sheets) :
        m_positions(positions), m_sheets(sheets)
    {
    }

    // The position of the sheet with this id, or -1 for rows of no loaded sheet.
    qint64 find(QByteArrayView id)
    {
        if (m_last >= 0 && id == m_sheets[size_t(m_last)].rawId)
            return m_last;
        const auto it = m_positions.constFind(QByteArray::fromRawData(id.data(), id.size()));
        m_last = it == m_positions.cend() ? -1 : qint64(*it);
        return m_last;
    }

    const QString &id(qint64 position) const { return m_sheets[size_t(position)].init.id; }

private:
    const SheetPositions &m_positions;
    const std::vector<SheetHeader> &m_sheets;
    qint64 m_last = -1;
};

// Keys and priorities of one thread, as ids; the load merges the threads' tables at the end.
class TextTable {
public:
    quint32 intern(QByteArrayView raw)
    {
        if (raw.size() <= 1) { // priorities and empty texts, on every assessment row
            quint32 &slot = m_short[raw.isEmpty() ? 256 : uchar(raw[0])];
            if (slot == 0)
                slot = add(raw) + 1;
            return slot - 1;
        }
        const auto it = m_ids.constFind(QByteArray::fromRawData(raw.data(), raw.size()));
        if (it != m_ids.cend())
            return *it;
        const quint32 id = add(raw);
        m_ids.insert(m_raw.last(), id);
        return id;
    }

    QByteArrayView raw(quint32 id) const { return m_raw[id]; }
    const QList<QByteArray> &raws() const { return m_raw; }

private:
    quint32 add(QByteArrayView raw)
    {
        m_raw.append(raw.toByteArray());
        return quint32(m_raw.size() - 1);
    }

    QList<QByteArray> m_raw;
    QHash<QByteArray, quint32> m_ids;
    std::array<quint32, 257> m_short {};
};

// Every sheet lists its keys in the same order, so the key at the same place in the
// previous sheet is nearly always the one: a comparison instead of a hash lookup.
class KeySequence {
public:
    explicit KeySequence(TextTable &table) : m_table(table) { }

    void nextSheet()
    {
        std::swap(m_previous, m_current);
        m_current.clear();
    }

    quint32 key(QByteArrayView raw)
    {
        const size_t at = m_current.size();
        const quint32 id
            = at < m_previous.size() && m_table.raw(m_previous[at]) == raw ? m_previous[at] : m_table.intern(raw);
        m_current.push_back(id);
        return id;
    }

private:
    TextTable &m_table;
    std::vector<quint32> m_previous;
    std::vector<quint32> m_current;
};

enum class Table { Fields, Assessments, Checks };

struct Range {
    Table table;
    qint64 first;
    qint64 last;
};

// Consecutive rows of one sheet within a range, stored one after another.
template<typename Entry> struct Run {
    quint32 sheet;
    Entry *entries;
    quint32 count;
};

// What one range yields: its entries in rowid order, in runs by sheet. Entries go into
// segments of fixed size taken from the arena, so a range of unknown length neither
// copies its entries as it grows nor holds unused room; a run that reaches the end of a
// segment goes on as a new run in the next.
template<typename Entry> class Chunk {
public:
    Chunk(PackedArena &arena, int thread) : runs(&arena), thread(thread), m_arena(arena) { }

    void startRun(quint32 sheet)
    {
        closeRun();
        m_sheet = sheet;
        m_begin = m_next;
        m_open = true;
    }

    void append(const Entry &entry)
    {
        if (m_next == m_end) {
            const bool reopen = m_open;
            closeRun();
            m_next = static_cast<Entry *>(m_arena.allocate(segmentSize * sizeof(Entry), alignof(Entry)));
            m_end = m_next + segmentSize;
            if (reopen)
                startRun(m_sheet);
        }
        *m_next++ = entry;
    }

    void closeRun()
    {
        if (m_open && m_next != m_begin)
            runs.push_back(Run<Entry> { m_sheet, m_begin, quint32(m_next - m_begin) });
        m_open = false;
    }

    std::pmr::vector<Run<Entry>> runs;
    int thread;

private:
    static constexpr size_t segmentSize = 8192;

    PackedArena &m_arena;
    Entry *m_next = nullptr;
    Entry *m_end = nullptr;
    Entry *m_begin = nullptr;
    quint32 m_sheet = 0;
    bool m_open = false;
};

using AnyChunk = std::variant<std::monostate, Chunk<PackedField>, Chunk<PackedAssessment>, Chunk<PackedCheck>>;

struct Worker {
    SQLite::Database *db;
    PackedArena *arena;
    int thread;
    SheetFinder finder;
    TextTable texts;
};

// Walks the rows of one range, handing each with its sheet's position to `read`, which
// appends the entry.
template<typename Entry, typename Read>
void readRange(Worker &worker, const Range &range, const char *sql, AnyChunk &slot, Read &&read)
{
    RawQuery row(*worker.db, sql);
    row.bind(1, range.first);
    row.bind(2, range.last);
    auto &chunk = slot.emplace<Chunk<Entry>>(*worker.arena, worker.thread);
    KeySequence keys(worker.texts);
    qint64 current = -1;
    while (row.next()) {
        const qint64 sheet = worker.finder.find(row.text(0));
        if (sheet < 0)
            continue;
        if (sheet != current) {
            chunk.startRun(quint32(sheet));
            keys.nextSheet();
            current = sheet;
        }
        chunk.append(read(row, keys, sheet));
    }
    chunk.closeRun();
}

void readRange(Worker &worker, const Range &range, AnyChunk &slot)
{
    PackedArena &arena = *worker.arena;
    const auto keyText = [&](quint32 id) {
        return QString::fromUtf8(worker.texts.raw(id));
    };
    switch (range.table) {
    case Table::Fields:
        readRange<PackedField>(worker, range,
            "SELECT athlete_id, field_key, value FROM athlete_fields WHERE rowid BETWEEN ?1 AND ?2", slot,
            [&](const RawQuery &row, KeySequence &keys, qint64 sheet) {
                const quint32 key = keys.key(row.text(1));
                if (!isText(row, 2)) {
                    throw DatabaseError(
                        sheetError(worker.finder.id(sheet), u"il campo %1 non è un testo"_s.arg(keyText(key))));
                }
                return PackedField { arena.copy(row.text(2)), key };
            });
        break;
    case Table::Assessments:
        readRange<PackedAssessment>(worker, range,
            "SELECT athlete_id, assessment_id, score, priority, notes FROM assessments WHERE rowid BETWEEN ?1 AND ?2",
            slot, [&](const RawQuery &row, KeySequence &keys, qint64 sheet) {
                const quint32 item = keys.key(row.text(1));
                if (row.type(2) != SQLITE_INTEGER) {
                    throw DatabaseError(sheetError(
                        worker.finder.id(sheet), u"il punteggio di %1 non è un numero intero"_s.arg(keyText(item))));
                }
                if (!isText(row, 3) || !isText(row, 4)) {
                    throw DatabaseError(
                        sheetError(worker.finder.id(sheet), u"la valutazione %1 non è valida"_s.arg(keyText(item))));
                }
                const quint32 priority = worker.texts.intern(row.text(3));
                return PackedAssessment { arena.copy(row.text(4)), item, qint32(row.integer(2)), priority };
            });
        break;
    case Table::Checks:
        readRange<PackedCheck>(worker, range,
            "SELECT athlete_id, check_key, value FROM athlete_checks WHERE rowid BETWEEN ?1 AND ?2", slot,
            [&](const RawQuery &row, KeySequence &keys, qint64) {
                const quint32 key = keys.key(row.text(1));
                return PackedCheck { key, row.type(2) == SQLITE_INTEGER && row.integer(2) == 1 };
            });
        break;
    }
}

// Each table's rowids cut into `pieces` ranges of equal width, the largest table first so
// that the threads end together.
std::vector<Range> splitTables(SQLite::Database &db, int pieces)
{
    static constexpr std::pair<Table, const char *> bounds[] = {
        { Table::Fields, "SELECT (SELECT min(rowid) FROM athlete_fields), (SELECT max(rowid) FROM athlete_fields)" },
        { Table::Assessments, "SELECT (SELECT min(rowid) FROM assessments), (SELECT max(rowid) FROM assessments)" },
        { Table::Checks, "SELECT (SELECT min(rowid) FROM athlete_checks), (SELECT max(rowid) FROM athlete_checks)" },
    };
    std::vector<Range> ranges;
    for (const auto &[table, sql] : bounds) {
        RawQuery query(db, sql);
        if (!query.next() || query.type(0) == SQLITE_NULL)
            continue; // an empty table
        const qint64 first = query.integer(0);
        const qint64 last = query.integer(1);
        const quint64 width = quint64(last) - quint64(first);
        if (width > (quint64(1) << 60)) { // rowids far apart: not worth dividing
            ranges.push_back(Range { table, first, last });
            continue;
        }
        const quint64 step = width / quint64(pieces) + 1;
        for (quint64 start = 0; start <= width; start += step) {
            const quint64 end = std::min(width, start + step - 1);
            ranges.push_back(Range { table, qint64(quint64(first) + start), qint64(quint64(first) + end) });
        }
    }
    return ranges;
}

qint64 fileBytes(SQLite::Database &db)
{
    RawQuery query(db, "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()");
    return query.next() ? query.integer(0) : 0;
}

// ---- Putting each sheet's entries together

quint32 keyOf(const PackedField &entry)
{
    return entry.key;
}
quint32 keyOf(const PackedCheck &entry)
{
    return entry.key;
}
quint32 keyOf(const PackedAssessment &entry)
{
    return entry.item;
}

void remapTexts(PackedField &entry, const std::vector<quint32> &ids)
{
    entry.key = ids[entry.key];
}
void remapTexts(PackedCheck &entry, const std::vector<quint32> &ids)
{
    entry.key = ids[entry.key];
}
void remapTexts(PackedAssessment &entry, const std::vector<quint32> &ids)
{
    entry.item = ids[entry.item];
    entry.priority = ids[entry.priority];
}

// Sorted by key as the maps sort. Of keys that decode alike the one with the greatest
// bytes stays, as the database hands a sheet's rows over in key order and inserting them
// into a map one by one leaves the last.
template<typename Entry> std::span<const Entry> sortedUnique(std::span<Entry> list, const PackedSheets &owner)
{
    const auto group = [&](const Entry &entry) {
        return owner.group(keyOf(entry));
    };
    const auto disorder = std::adjacent_find(
        list.begin(), list.end(), [&](const Entry &a, const Entry &b) { return group(a) >= group(b); });
    if (disorder == list.end())
        return list;
    std::sort(list.begin(), list.end(),
        [&](const Entry &a, const Entry &b) { return owner.order(keyOf(a)) < owner.order(keyOf(b)); });
    size_t kept = 0;
    for (const Entry &entry : list) {
        if (kept > 0 && group(list[kept - 1]) == group(entry))
            list[kept - 1] = entry;
        else
            list[kept++] = entry;
    }
    return list.first(kept);
}

// Each sheet's entries of one table: in place when they form one run, gathered into one
// list when a range boundary, or rows not written together, cut them apart.
template<typename Entry>
std::vector<std::span<const Entry>> assemble(std::vector<AnyChunk> &chunks, size_t sheetCount,
    const std::vector<std::vector<quint32>> &textIds, PackedArena &arena, const PackedSheets &owner)
{
    std::vector<std::span<Entry>> lists(sheetCount);
    std::vector<quint32> runs(sheetCount, 0);
    std::vector<quint32> sizes(sheetCount, 0);
    for (auto &slot : chunks) {
        auto *chunk = std::get_if<Chunk<Entry>>(&slot);
        if (!chunk)
            continue;
        for (const auto &run : chunk->runs) {
            for (quint32 i = 0; i < run.count; ++i)
                remapTexts(run.entries[i], textIds[size_t(chunk->thread)]);
            if (runs[run.sheet]++ == 0)
                lists[run.sheet] = std::span<Entry>(run.entries, run.count);
            sizes[run.sheet] += run.count;
        }
    }
    bool cut = false;
    for (size_t sheet = 0; sheet < sheetCount; ++sheet) {
        if (runs[sheet] > 1) {
            auto *gathered = static_cast<Entry *>(arena.allocate(sizes[sheet] * sizeof(Entry), alignof(Entry)));
            lists[sheet] = std::span<Entry>(gathered, 0);
            cut = true;
        }
    }
    if (cut) {
        for (auto &slot : chunks) {
            auto *chunk = std::get_if<Chunk<Entry>>(&slot);
            if (!chunk)
                continue;
            for (const auto &run : chunk->runs) {
                if (runs[run.sheet] < 2)
                    continue;
                auto &list = lists[run.sheet];
                std::copy(run.entries, run.entries + run.count, list.data() + list.size());
                list = std::span<Entry>(list.data(), list.size() + run.count);
            }
        }
    }
    std::vector<std::span<const Entry>> result(sheetCount);
    for (size_t sheet = 0; sheet < sheetCount; ++sheet)
        result[sheet] = sortedUnique(lists[sheet], owner);
    return result;
}

} // namespace

QList<AthleteSheet> loadAllSheets()
{
    AppDatabase &database = AppDatabase::instance();
    SQLite::Database &db = database.connection();
    const int threadCount = std::clamp(QThread::idealThreadCount(), 1, maxThreads);
    // What the threads copy together is about the size of the file.
    const size_t expectedBytes = size_t(std::max<qint64>(0, fileBytes(db))) / size_t(threadCount);
    auto packed = std::make_shared<PackedSheets>();
    packed->adopt(std::make_unique<PackedArena>(expectedBytes));
    std::vector<SheetHeader> headers = readSheetRows(db, packed->arena(0));
    if (headers.empty())
        return {};

    SheetPositions positions;
    positions.reserve(qsizetype(headers.size()));
    for (size_t i = 0; i < headers.size(); ++i)
        positions.insert(QByteArray::fromRawData(headers[i].rawId.data(), headers[i].rawId.size()), quint32(i));
    const SheetPositions &sharedPositions = positions; // read by every thread: never detached

    const std::vector<Range> ranges = splitTables(db, threadCount * rangesPerThread);
    std::vector<std::unique_ptr<Worker>> workers;
    for (int thread = 0; thread < threadCount; ++thread) {
        if (thread > 0)
            packed->adopt(std::make_unique<PackedArena>(expectedBytes));
        workers.push_back(std::make_unique<Worker>(Worker {
            thread == 0 ? &db : &database.reader(thread - 1),
            &packed->arena(thread),
            thread,
            SheetFinder(sharedPositions, headers),
            {},
        }));
    }

    // The threads take ranges in turn until none is left; the first failure stops them all.
    std::vector<AnyChunk> chunks(ranges.size());
    std::atomic<size_t> nextRange = 0;
    std::atomic<bool> failed = false;
    std::vector<std::exception_ptr> errors(static_cast<size_t>(threadCount));
    const auto work = [&](int thread) {
        try {
            for (size_t i; !failed.load(std::memory_order_relaxed) && (i = nextRange++) < ranges.size();)
                readRange(*workers[size_t(thread)], ranges[i], chunks[i]);
        } catch (...) {
            errors[size_t(thread)] = std::current_exception();
            failed = true;
        }
    };
    {
        std::vector<std::thread> helpers;
        const auto joinAll = qScopeGuard([&] {
            for (auto &helper : helpers)
                helper.join();
        });
        for (int thread = 1; thread < threadCount; ++thread) {
            try {
                helpers.emplace_back(work, thread);
            } catch (const std::system_error &) {
                break; // this thread takes their share
            }
        }
        work(0);
    }
    for (const auto &error : errors) {
        if (error)
            std::rethrow_exception(error);
    }

    // One text table for the whole load; each thread's ids map into it.
    QList<QByteArray> texts;
    QHash<QByteArray, quint32> textIds;
    std::vector<std::vector<quint32>> threadTextIds(static_cast<size_t>(threadCount));
    for (const auto &worker : workers) {
        for (const QByteArray &raw : worker->texts.raws()) {
            auto it = textIds.constFind(raw);
            if (it == textIds.cend()) {
                it = textIds.insert(raw, quint32(texts.size()));
                texts.append(raw);
            }
            threadTextIds[size_t(worker->thread)].push_back(*it);
        }
    }
    packed->setTexts(texts);

    PackedArena &arena = packed->arena(0);
    const size_t count = headers.size();
    const auto fields = assemble<PackedField>(chunks, count, threadTextIds, arena, *packed);
    const auto checks = assemble<PackedCheck>(chunks, count, threadTextIds, arena, *packed);
    const auto assessments = assemble<PackedAssessment>(chunks, count, threadTextIds, arena, *packed);
    packed->sheets.resize(count);
    for (size_t i = 0; i < count; ++i)
        packed->sheets[i] = PackedSheet { packed.get(), fields[i], checks[i], assessments[i], headers[i].photo };

    QList<AthleteSheet> sheets;
    sheets.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i)
        sheets.append(
            AthleteSheet(std::move(headers[i].init), std::shared_ptr<const PackedSheet>(packed, &packed->sheets[i])));
    return sheets;
}

} // namespace velmora
