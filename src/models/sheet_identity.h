#pragma once

#include "models/timestamp.h"
#include "velmora_export.h"

#include <QDateTime>
#include <QString>

// How a sheet is named, grouped and dated. A full sheet and its summary both answer through
// these, so the home screen shows exactly what the editor and the report show.
namespace velmora::identity {

// A name as compared everywhere: surrounding white space removed, folded to lower case.
VELMORA_EXPORT QString foldName(const QString &name);

// Text as a search compares it: case and accents folded ("Nicolò" and "nicolo" alike), the
// typographic apostrophe as the typed one.
VELMORA_EXPORT QString foldForSearch(const QString &text);

// "Cognome Nome", or "Nuovo atleta" when both are blank.
VELMORA_EXPORT QString displayName(const QString &surname, const QString &name);

// Groups the sheets of one athlete: "cognome|nome", else "id:" and the athlete code, else
// "sheet:" and the sheet's own id.
VELMORA_EXPORT QString athleteKey(
    const QString &surname, const QString &name, const QString &athleteCode, const QString &sheetId);

// The date stored under "dataScheda" when it reads as an ISO date, else the creation time.
VELMORA_EXPORT QDateTime sheetDate(const QString &storedDate, const Timestamp &createdAt);

// A sheet as the coach names it in a message: "la scheda di Rossi Anna del 12/03/2025", or
// "la scheda del 12/03/2025" when it has no name yet.
VELMORA_EXPORT QString sheetDescription(
    const QString &surname, const QString &name, const QString &storedDate, const Timestamp &createdAt);

// "Cognome Nome" of a technician; empty when both are.
VELMORA_EXPORT QString authorName(const QString &firstName, const QString &lastName);

} // namespace velmora::identity
