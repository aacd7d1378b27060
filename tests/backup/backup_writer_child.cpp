// Writes automatic copies of the database in argv[1] (to the folder beside it, argv[2]) until it
// is killed, a day later each time and the sheets changed before each; a line on standard output
// after each round. argv[3] sets the first day apart from an earlier run's. With "--once" as
// argv[2], one daily copy.
#include "database/app_database.h"
#include "services/backup/backup_service.h"
#include "support/fake_clock.h"

#include <QCoreApplication>
#include <QTextStream>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace velmora;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString database = args.at(1);
    testing::FakeClock clock;
    const BackupService backups(database, clock);
    // "--once": the copy the window writes as it closes, and nothing else.
    if (args.at(2) == QStringLiteral("--once"))
        return backups.backUpIfChanged() ? 0 : 1;
    const auto db = AppDatabase::openWorkerConnection(database);
    QTextStream out(stdout);
    for (qint64 round = args.at(3).toLongLong() * 1000;; ++round) {
        clock.set(1'736'245'800'000'000LL + round * 86'400'000'000LL);
        SQLite::Statement change(*db, "UPDATE athlete_sheets SET updated_at = ? WHERE rowid = 1");
        change.bind(1, clock.now().toString().toStdString());
        change.exec();
        backups.backUpIfChanged();
        backups.backUpBeforeImport();
        out << round << Qt::endl;
    }
}
