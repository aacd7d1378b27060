#pragma once

#include "models/athlete_sheet.h"
#include "models/sheet_summary.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Sheets exactly as stored, every column of every row of the sheet tables: what a deleted
// sheet needs to come back as it was, whatever wrote it.
class VELMORA_EXPORT StoredSheets {
public:
    const QStringList &ids() const { return m_ids; }
    bool isEmpty() const { return m_ids.isEmpty(); }
    // Keeps only the sheets `ids`.
    void keepOnly(const QStringList &ids);

private:
    friend class AthleteRepository;
    struct Value {
        enum class Type { Null, Integer, Real, Text, Blob } type = Type::Null;
        qint64 integer = 0;
        double real = 0;
        QByteArray bytes;
    };
    struct Row {
        QString sheetId;
        std::vector<Value> values;
    };
    struct Table {
        std::string name;
        std::vector<std::string> columns;
        std::vector<Row> rows;
    };
    QStringList m_ids;
    std::vector<Table> m_tables;
};

// Maps sheets to the four sheet tables and back, over the shared connection. Every
// operation throws DatabaseError, naming the sheet and the cause, when it fails.
class VELMORA_EXPORT AthleteRepository {
public:
    // Every sheet, most recently updated first, read one by one. Fails as a whole on an
    // invalid row. Holds every sheet, photos too, at once.
    QList<AthleteSheet> findAll() const;
    // Every sheet as the home screen lists it, in the order of findAll.
    QList<SheetSummary> summaries() const;
    // One sheet whole; nothing when no sheet has that id.
    std::optional<AthleteSheet> find(const QString &id) const;
    // The photo of one sheet; nothing when it has none or there is no such sheet.
    std::optional<QByteArray> photo(const QString &id) const;
    // The scores of the sheets `ids` by sheet id, then item id: what an athlete's trend needs,
    // without reading the sheets whole.
    QHash<QString, QHash<QString, int>> scores(const QStringList &ids) const;

    // Whether a sheet with this id is stored.
    bool exists(const QString &id) const;

    // Writes the sheet whole in one transaction; a failure leaves the stored version.
    void save(const AthleteSheet &sheet) const;
    // Stores a new sheet whole; fails, writing nothing, when its id is already taken.
    void create(const AthleteSheet &sheet) const;
    // Removes the sheet and its child rows; a missing id is not an error.
    void remove(const QString &id) const;

    // The rows of the sheets `ids` as stored; ids of no sheet are left out.
    StoredSheets stored(const QStringList &ids) const;
    // Puts the rows back in one transaction. Fails, writing nothing, when one of the sheets
    // exists again.
    void restore(const StoredSheets &sheets) const;

private:
    // `insert` is the statement's verb: a plain insert or one that replaces.
    static void write(const AthleteSheet &sheet, std::string_view insert);
};

} // namespace velmora
