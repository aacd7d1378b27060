#pragma once

#include "models/athlete_sheet.h"
#include "models/sheet_summary.h"

#include <QList>

#include <optional>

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

    // Writes the sheet whole in one transaction; a failure leaves the stored version.
    void save(const AthleteSheet &sheet) const;
    // Removes the sheet and its child rows; a missing id is not an error.
    void remove(const QString &id) const;
};

} // namespace velmora
