/*
 * Test helpers around the single shared database connection. TestDatabase points that connection
 * at a fresh file in its temporary directory and detaches it again on destruction. makeDatabase
 * fills a file and then detaches. The trigger helpers make inserts of sheets fail and then succeed
 * again, on whatever file is current.
 */
#include "support/test_database.h"

#include "database/app_database.h"
#include "repositories/athlete_repository.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <SQLiteCpp/SQLiteCpp.h>

namespace velmora::testing {

void makeDatabase(const QString &path, const QList<AthleteSheet> &sheets)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    AppDatabase::instance().useFile(path);
    for (const AthleteSheet &sheet : sheets)
        AthleteRepository().save(sheet);
    // Detaching leaves the connection with no file, so later code must attach one before use.
    AppDatabase::instance().useFile(std::nullopt);
}

// m_dir is declared before m_path, so the directory exists when its file path is taken.
TestDatabase::TestDatabase() : m_path(m_dir.filePath(QStringLiteral("velmora.sqlite")))
{
    // Test mode makes standard paths point at test locations instead of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    AppDatabase::instance().useFile(m_path);
}

TestDatabase::~TestDatabase()
{
    AppDatabase::instance().useFile(std::nullopt);
}

QString storedField(const QString &id, const QString &key)
{
    const auto sheet = AthleteRepository().find(id);
    return sheet ? sheet->field(key) : QStringLiteral("(nessuna scheda)");
}

void breakSheetSaves()
{
    // The trigger aborts every insert into athlete_sheets with this message, until
    // repairSheetSaves drops it.
    AppDatabase::instance().connection().exec("CREATE TRIGGER fail BEFORE INSERT ON athlete_sheets "
                                              "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
}

void repairSheetSaves()
{
    AppDatabase::instance().connection().exec("DROP TRIGGER fail");
}

} // namespace velmora::testing
