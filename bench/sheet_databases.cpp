#include "sheet_databases.h"

#include "database/app_database.h"
#include "repositories/athlete_repository.h"
#include "support/sheet_fixture.h"

#include <QDir>
#include <QFile>

#include <SQLiteCpp/SQLiteCpp.h>

namespace velmora::bench {

QString filledDatabase(int sheets)
{
    const QString dir = QDir::temp().filePath(QStringLiteral("velmora-bench"));
    QDir().mkpath(dir);
    // Bump the version when the fixture changes.
    const QString path = QDir(dir).filePath(QStringLiteral("sheets_v1_%1.sqlite").arg(sheets));
    if (!QFile::exists(path)) {
        const QString partial = path + QStringLiteral(".part");
        QFile::remove(partial);
        AppDatabase::instance().useFile(partial);
        // Filling is not what is measured: skip the disk syncs while it runs.
        AppDatabase::instance().connection().exec("PRAGMA synchronous = OFF");
        AthleteRepository repository;
        for (int i = 0; i < sheets; ++i)
            repository.save(testing::fullSheet(i, i % 10 == 0 ? 50 * 1024 : 0));
        AppDatabase::instance().useFile(std::nullopt);
        QFile::rename(partial, path);
    }
    AppDatabase::instance().useFile(std::nullopt);
    return path;
}

} // namespace velmora::bench
