#pragma once

#include "velmora_export.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

// What a merge did: the sheets it added, and those it found already present (here, or earlier
// in the same backup).
struct MergeResult {
    qsizetype added = 0;
    qsizetype present = 0;
};

// The sheets of one athlete in a backup, and what an import would do with them.
struct AthleteImport {
    // "Cognome Nome" of the first of them.
    QString name;
    // Their authors, "Cognome Nome", each once, in the order of the backup.
    QStringList authors;
    qsizetype sheets = 0;
    qsizetype added = 0;
    qsizetype present = 0;
    // "Omonimo: stesso nome, data di nascita diversa" when a local athlete has the name but is
    // someone else: after the import they stand apart. Empty otherwise.
    QString namesake;
    friend bool operator==(const AthleteImport &, const AthleteImport &) = default;
};

// What importing a backup would do, athlete by athlete.
struct ImportPreview {
    // Grouped by athlete key, in the order each athlete first appears in the backup.
    QList<AthleteImport> athletes;
    qsizetype sheets = 0;
    qsizetype added = 0;
    qsizetype present = 0;
};

} // namespace velmora
