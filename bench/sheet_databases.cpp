#include "sheet_databases.h"

#include "database/app_database.h"
#include "repositories/athlete_repository.h"
#include "support/sheet_fixture.h"

#include <QDir>
#include <QFile>

#include <SQLiteCpp/SQLiteCpp.h>

namespace velmora::bench {

QString cachedDatabase(const QString &name, const std::function<void()> &fill)
{
    const QString dir = QDir::temp().filePath(QStringLiteral("velmora-bench"));
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name);
    if (!QFile::exists(path)) {
        // Written aside and renamed, so that an interrupted fill is never taken for a fixture.
        const QString partial = path + QStringLiteral(".part");
        QFile::remove(partial);
        AppDatabase::instance().useFile(partial);
        // Filling is not what is measured: skip the disk syncs while it runs.
        AppDatabase::instance().connection().exec("PRAGMA synchronous = OFF");
        fill();
        AppDatabase::instance().useFile(std::nullopt);
        QFile::rename(partial, path);
    }
    AppDatabase::instance().useFile(std::nullopt);
    return path;
}

QString filledDatabase(int sheets)
{
    // Bump the version when the fixture changes.
    return cachedDatabase(QStringLiteral("sheets_v2_%1.sqlite").arg(sheets), [sheets] {
        AthleteRepository repository;
        for (int i = 0; i < sheets; ++i)
            repository.save(testing::fullSheet(i, i % 10 == 0 ? 50 * 1024 : 0));
    });
}

} // namespace velmora::bench
