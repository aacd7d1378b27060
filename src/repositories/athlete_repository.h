#pragma once

#include "models/athlete_sheet.h"
#include "models/sheet_summary.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>
#include <string_view>

namespace velmora {

// Maps sheets to the four sheet tables and back, over the shared connection. Every
// operation throws DatabaseError, naming the sheet and the cause, when it fails.
class VELMORA_EXPORT AthleteRepository {
public:
    // Every sheet, most recently updated first. Fails as a whole on an invalid row.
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

private:
    // `insert` is the statement's verb: a plain insert or one that replaces.
    static void write(const AthleteSheet &sheet, std::string_view insert);
};

} // namespace velmora
