// Holds the database in argv[1] as another program would: an exclusive transaction, taken at
// once, then "held" on standard output; let go after argv[2] milliseconds, or, without them,
// when its standard input closes.
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QThread>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    SQLite::Database db(QFile::encodeName(args.at(1)).toStdString(), SQLite::OPEN_READWRITE);
    db.exec("BEGIN EXCLUSIVE");
    QTextStream(stdout) << "held" << Qt::endl;
    if (args.size() > 2) {
        QThread::msleep(args.at(2).toULong());
    } else {
        while (std::fgetc(stdin) != EOF) { }
    }
    db.exec("ROLLBACK");
    return 0;
}
