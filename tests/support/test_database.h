#pragma once

#include "models/athlete_sheet.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace velmora::testing {

// A fresh database file in a temporary directory, made the shared connection's file
// for the lifetime of this object.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    QString path() const { return m_path; }
    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// A database file at `path` (its folder made if missing) holding `sheets`; the shared
// connection is closed again afterwards.
void makeDatabase(const QString &path, const QList<AthleteSheet> &sheets);

// A field of the sheet `id` as the database holds it; "(nessuna scheda)" when it holds no
// such sheet.
QString storedField(const QString &id, const QString &key);

// Makes every save of a sheet fail, as a full disk would; and undoes that.
void breakSheetSaves();
void repairSheetSaves();

} // namespace velmora::testing
