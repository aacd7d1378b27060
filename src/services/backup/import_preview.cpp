/*
 * Groups the sheets a merge read by athlete key, in the order each athlete first appears. Each
 * athlete gets its sheet counts and its distinct authors; the totals come from the result's own
 * lists.
 */
#include "services/backup/import_preview.h"

#include "models/sheet_identity.h"

#include <QHash>

namespace velmora {

ImportPreview importPreview(const MergeResult &result)
{
    ImportPreview preview;
    QHash<QString, qsizetype> rows;
    for (const ReadSheet &sheet : result.sheets) {
        const QString key = identity::athleteKey(sheet.surname, sheet.name, sheet.athleteCode, sheet.backupId);
        // Rows count from 1 here, so that 0 is an athlete not met yet.
        qsizetype &row = rows[key];
        if (row == 0) {
            preview.athletes.append({ .name = identity::displayName(sheet.surname, sheet.name) });
            row = preview.athletes.size();
        }
        AthleteImport &athlete = preview.athletes[row - 1];
        const QString author = identity::authorName(sheet.authorFirstName, sheet.authorLastName);
        if (!athlete.authors.contains(author))
            athlete.authors.append(author);
        ++athlete.sheets;
        // For example, a second sheet with the same key finds row 1 and adds to
        // preview.athletes[0].
        ++(sheet.inserted ? athlete.added : athlete.present);
    }
    preview.sheets = result.sheets.size();
    preview.added = result.inserted.size();
    preview.present = result.skipped.size();
    return preview;
}

} // namespace velmora
