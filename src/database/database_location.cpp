/*
 * Finds the database file "velmora.sqlite" in a "velmora" folder under the application data
 * directory, creating that folder with its owner's permissions only. If no database is there yet,
 * it copies one from the factory's legacy directory. The copy includes its companion files: each
 * is copied under a ".migrating" name and then renamed into place. Either the whole set lands or
 * the partial files are removed again. resolveDatabasePath always creates the folder.
 * existingDatabasePath creates it only through a migration and throws when no database results.
 */
#include "database/database_location.h"

#include "database/database_error.h"
#include "platform/database_files.h"
#include "platform/file_access.h"
#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

const QString databaseFileName = u"velmora.sqlite"_s;

QString normalized(const QString &path)
{
    // Relative paths resolve against the current directory and ".." segments fold away, so
    // "a/../b/x" becomes "<cwd>/b/x". Symbolic links are not followed.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool fileExists(const QString &path)
{
    const QFileInfo info(path);
    // A directory bearing the database's name counts as no database.
    return info.exists() && info.isFile();
}

QString databaseDirectory(const DatabaseFactory &factory)
{
    return QDir(factory.applicationSupportDirectory()).filePath(u"velmora"_s);
}

void makeDirectory(const QString &path)
{
    // mkpath succeeds when the path already exists, so repeated calls are harmless.
    if (!QDir().mkpath(path))
        throw DatabaseError(u"Impossibile creare la cartella del database %1"_s.arg(path),
            u"Impossibile creare la cartella del database"_s);
    // The athletes' data lives here: its owner's alone.
    privateFiles::narrow(path);
}

// Copies into a temporary name beside the target; the caller renames it into place.
QString copyToTemporary(const QString &source, const QString &target)
{
    if (const auto cause = databaseInUseCause(target))
        throw DatabaseError(u"Impossibile copiare il database in %1: %2"_s.arg(target, *cause),
            u"Impossibile copiare il database dalla cartella precedente: %1"_s.arg(*cause));
    QString temporary = target + u".migrating"_s;
    // A leftover from an interrupted run is cleared first, because QFile::copy fails when the
    // destination exists.
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary)) {
        QFile::remove(temporary);
        throw DatabaseError(u"Impossibile copiare il database %1 in %2"_s.arg(source, target),
            u"Impossibile copiare il database dalla cartella precedente"_s);
    }
    return temporary;
}

void moveIntoPlace(const QString &temporary, const QString &target)
{
    // QFile::rename will not overwrite, so an existing target is removed first.
    if (QFile::exists(target) && !QFile::remove(target))
        throw DatabaseError(u"Impossibile sostituire il file %1"_s.arg(target),
            u"Impossibile sostituire il database con la sua copia dalla cartella precedente"_s);
    if (!QFile::rename(temporary, target))
        throw DatabaseError(u"Impossibile copiare il database in %1"_s.arg(target),
            u"Impossibile copiare il database dalla cartella precedente"_s);
}

// The copy is complete or absent: companions go into place first and the main file
// last, because the main file's existence is what marks the migration as done.
void migrateLegacyDatabaseIfNeeded(const DatabaseFactory &factory, const QString &targetPath)
{
    // Once the target exists, the migration is done or was never needed, and nothing is copied
    // over it.
    if (fileExists(targetPath))
        return;
    QString legacyDirectory;
    try {
        legacyDirectory = factory.defaultDatabaseDirectory();
    } catch (...) {
        // A factory that throws means there is no legacy place to look.
        return; // no legacy place known: start with a new database
    }
    if (legacyDirectory.isEmpty())
        return;
    const QString legacyPath = QDir(legacyDirectory).filePath(databaseFileName);
    // One file under two names (a linked folder) must not be copied onto itself.
    if (isSameFile(legacyPath, targetPath))
        return;
    if (!fileExists(legacyPath))
        return;

    // The target folder is made here too, because existingDatabasePath does not create it itself.
    makeDirectory(QFileInfo(targetPath).absolutePath());
    QList<std::pair<QString, QString>> staged; // temporary, final
    try {
        // The main file is staged first so it sits at index 0, which the placing loops below rely
        // on.
        staged.append({ copyToTemporary(legacyPath, targetPath), targetPath });
        for (const auto &suffix : databaseCompanionSuffixes()) {
            if (fileExists(legacyPath + suffix))
                staged.append({ copyToTemporary(legacyPath + suffix, targetPath + suffix), targetPath + suffix });
        }
        // Starting at 1 places every companion before the main file.
        for (qsizetype i = 1; i < staged.size(); ++i)
            moveIntoPlace(staged[i].first, staged[i].second);
        moveIntoPlace(staged[0].first, staged[0].second);
    } catch (...) {
        // Every temporary is removed, and so is every companion already placed. The main file is
        // placed last, so its presence still means a finished copy.
        for (const auto &[temporary, destination] : staged) {
            QFile::remove(temporary);
            if (destination != targetPath)
                QFile::remove(destination);
        }
        throw;
    }
}

} // namespace

DatabaseFactory createDatabaseFactory()
{
    return DatabaseFactory {
        .applicationSupportDirectory =
            [] {
                // An empty result means the platform has no such location, so no folder can be
                // made.
                QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
                if (dir.isEmpty())
                    throw DatabaseError(u"Cartella dei dati dell’applicazione non disponibile"_s);
                return dir;
            },
        .defaultDatabaseDirectory =
            [] {
                QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
                if (dir.isEmpty())
                    throw DatabaseError(u"Cartella Documenti non disponibile"_s);
                return dir;
            },
    };
}

QString resolveDatabasePath(const DatabaseFactory &factory)
{
    const QString directory = databaseDirectory(factory);
    // Unlike existingDatabasePath, the folder is made even when no legacy database exists, so a
    // new database can be created there.
    makeDirectory(directory);
    const QString target = QDir(directory).filePath(databaseFileName);
    migrateLegacyDatabaseIfNeeded(factory, target);
    return normalized(target);
}

QString existingDatabasePath(const DatabaseFactory &factory)
{
    const QString directory = databaseDirectory(factory);
    const QString target = QDir(directory).filePath(databaseFileName);
    migrateLegacyDatabaseIfNeeded(factory, target);
    // Reached when neither a current nor a legacy database exists. A reader gets this error rather
    // than an empty file.
    if (!fileExists(target))
        throw DatabaseError(u"Nessun database in %1"_s.arg(QDir::toNativeSeparators(normalized(directory))));
    return normalized(target);
}

} // namespace velmora
