#pragma once

#include "models/sheet_summary.h"
#include "services/backup/import_preview.h"
#include "velmora_export.h"

#include <QList>
#include <QStringList>

#include <optional>

class QWidget;

// The questions of the backup actions.
namespace velmora::backupDialogs {

// Shows what importing a file would do, athlete by athlete; true when the coach chose
// "Importa", which a file with nothing new does not offer.
VELMORA_EXPORT bool confirmImport(QWidget *parent, const ImportPreview &preview);

// The sheets of an athlete to export, each with its date and all ticked at first; nothing
// when the coach cancelled.
VELMORA_EXPORT std::optional<QList<SheetSummary>> chooseSheets(QWidget *parent, const QList<SheetSummary> &sheets);

// "Cognome_Nome_2025-03-01.vlm": the name an athlete's backup is offered under on `day`.
VELMORA_EXPORT QString athleteBackupName(const SheetSummary &sheet, const QDate &day);

} // namespace velmora::backupDialogs
