#pragma once

#include "models/athlete_sheet.h"

#include <QList>

namespace velmora {

// Maps sheets to the four sheet tables and back, over the shared connection.
class VELMORA_EXPORT AthleteRepository {
public:
    // Every sheet, most recently updated first. Fails as a whole on an invalid row. Reads
    // through the database's reader connections too, so it sees committed data only: call
    // it outside a write transaction.
    QList<AthleteSheet> findAll() const;
    // Writes the sheet whole in one transaction; a failure leaves the stored version.
    void save(const AthleteSheet &sheet) const;
    // Removes the sheet and its child rows; a missing id is not an error.
    void remove(const QString &id) const;
};

} // namespace velmora
