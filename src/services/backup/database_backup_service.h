#pragma once

#include "services/backup/vlm_backup_codec.h"
#include "velmora_export.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

namespace velmora {

class Platform;

// Moves the whole database in and out of one backup file. The export copies every row of
// the five tables into the backup document and seals it; the import opens a file, checks the
// document and merges its sheets: new ones are added under new identifiers, those already
// present are skipped, and nothing stored is ever changed. Works on table rows through the
// shared connection; keeps nothing between calls.
class VELMORA_EXPORT DatabaseBackupService {
public:
    DatabaseBackupService(VlmBackupCodec codec, Platform &platform);

    // Writes the backup file where the save dialog says. False when the user cancelled;
    // throws whatever the database, the codec or the file system reports.
    bool exportDatabase() const;

    // Merges the file chosen in the open dialog. False when the user cancelled; throws on
    // any failure, and then the database is exactly as it was.
    bool importDatabase() const;

    // Merges a parsed backup document in one transaction; returns the number of sheets
    // inserted. On failure nothing is inserted.
    int mergeBackup(const nlohmann::ordered_json &document) const;

    // The sealed backup file of the whole database, as the export writes it.
    QByteArray backupFile() const;
    // Opens a backup file's bytes, checks the document and merges it; the import without
    // its dialog. Returns the number of sheets inserted.
    int importBackupFile(QByteArray file) const;

private:
    VlmBackupCodec m_codec;
    Platform &m_platform;
};

} // namespace velmora
