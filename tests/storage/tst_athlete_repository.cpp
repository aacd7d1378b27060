#include "data/assessment_definitions.h"
#include "database/app_database.h"
#include "database/database_error.h"
#include "repositories/athlete_repository.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"

#include <QFile>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

int countRows(const char *table, const QString &id)
{
    SQLite::Statement q(AppDatabase::instance().connection(),
        std::string("SELECT count(*) FROM ") + table + " WHERE "
            + (std::string(table) == "athlete_sheets" ? "id" : "athlete_id") + " = ?");
    q.bind(1, id.toStdString());
    q.executeStep();
    return q.getColumn(0).getInt();
}

void exec(const char *sql)
{
    AppDatabase::instance().connection().exec(sql);
}

} // namespace

class TestAthleteRepository : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void save_writesEveryEntry()
    {
        testing::TestDatabase file;
        const AthleteSheet sheet = testing::fullSheet(1, 2048);
        AthleteRepository().save(sheet);
        QCOMPARE(countRows("athlete_sheets", sheet.id()), 1);
        QCOMPARE(countRows("athlete_fields", sheet.id()), int(sheet.fields().size()));
        QCOMPARE(countRows("athlete_checks", sheet.id()), 17);
        QCOMPARE(countRows("assessments", sheet.id()), 41);

        const AthleteSheet empty = testing::emptySheet();
        AthleteRepository().save(empty);
        QCOMPARE(countRows("athlete_fields", empty.id()), 1);
        QCOMPARE(countRows("athlete_checks", empty.id()), 0);
        QCOMPARE(countRows("assessments", empty.id()), 40);
    }

    void roundTrip_keepsEverythingExactly()
    {
        testing::TestDatabase file;
        AthleteSheet full = testing::fullSheet(7, 50 * 1024);
        full.setField(u"sec2Errori"_s, u"Linea 1\nLinea 2\r\n“Emoji” 🎯 עברית — fine"_s);
        full.checks().insert(u"manoSx"_s, false);
        AthleteRepository().save(full);
        const QList<AthleteSheet> loaded = AthleteRepository().findAll();
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first(), full);
        QCOMPARE(loaded.first().updatedAt().toString(), full.updatedAt().toString());
        QVERIFY(loaded.first().checks().contains(u"manoSx"_s));
        QCOMPARE(loaded.first().f(u"chiaveSconosciuta"_s), u"conservata"_s);
        QCOMPARE(loaded.first().assessments().value(u"sec9_99"_s).notes, u"fuori catalogo"_s);
    }

    void saveAgain_replacesChildren()
    {
        testing::TestDatabase file;
        AthleteSheet sheet = testing::fullSheet(2, 10);
        AthleteRepository().save(sheet);
        sheet.fields().remove(keys::email);
        sheet.setPhotoBytes(std::nullopt);
        AthleteRepository().save(sheet);
        const AthleteSheet loaded = AthleteRepository().findAll().first();
        QVERIFY(!loaded.fields().contains(keys::email));
        QVERIFY(!loaded.photoBytes().has_value());
        QCOMPARE(
            AppDatabase::instance().connection().execAndGet("SELECT photo IS NULL FROM athlete_sheets").getInt(), 1);
        QCOMPARE(loaded, sheet);
    }

    void findAll_ordersByUpdateTime()
    {
        testing::TestDatabase file;
        AthleteSheet a = testing::fullSheet(1);
        AthleteSheet b = testing::fullSheet(2);
        AthleteSheet c = testing::fullSheet(3);
        a.setUpdatedAt(*Timestamp::parse(u"2024-01-02T00:00:00.000"_s));
        b.setUpdatedAt(*Timestamp::parse(u"2024-03-01T00:00:00.000"_s));
        c.setUpdatedAt(*Timestamp::parse(u"2023-12-31T00:00:00.000"_s));
        for (const auto *s : { &a, &b, &c })
            AthleteRepository().save(*s);
        QStringList order;
        for (const auto &s : AthleteRepository().findAll())
            order << s.id();
        QCOMPARE(order, (QStringList { b.id(), a.id(), c.id() }));
        c.touch();
        AthleteRepository().save(c);
        QCOMPARE(AthleteRepository().findAll().first().id(), c.id());
    }

    void remove_leavesNoRows()
    {
        testing::TestDatabase file;
        const AthleteSheet sheet = testing::fullSheet(4);
        AthleteRepository().save(sheet);
        AthleteRepository().remove(sheet.id());
        for (const char *table : { "athlete_sheets", "athlete_fields", "athlete_checks", "assessments" })
            QCOMPARE(countRows(table, sheet.id()), 0);
        AthleteRepository().remove(u"missing"_s);
    }

    void failedSave_keepsPreviousVersion()
    {
        testing::TestDatabase file;
        AthleteSheet sheet = testing::fullSheet(5, 100);
        AthleteRepository().save(sheet);
        const AthleteSheet stored = AthleteRepository().findAll().first();
        // a trigger makes the last child insert fail, as a full disk would
        exec("CREATE TRIGGER fail_on_notes BEFORE INSERT ON assessments WHEN NEW.notes = 'boom' "
             "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        sheet.setField(keys::nome, u"Cambiato"_s);
        sheet.checks().clear();
        sheet.a(u"sec4_16"_s).notes = u"boom"_s;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, AthleteRepository().save(sheet));
        QCOMPARE(AthleteRepository().findAll().first(), stored);
    }

    void findAll_readsRowsOfOtherSoftware()
    {
        testing::TestDatabase file;
        AppDatabase::instance().connection();
        exec("INSERT INTO athlete_sheets (id, created_at, updated_at, author_first_name, author_last_name, is_imported)"
             " VALUES ('x', '2024-01-01T00:00:00.000', '2024-01-01T00:00:00.000', 'A', 'B', 1)");
        exec("CREATE TABLE t AS SELECT * FROM athlete_sheets");
        exec("INSERT INTO athlete_checks VALUES ('x', 'manoDx', 0)");
        const AthleteSheet sheet = AthleteRepository().findAll().first();
        QVERIFY(sheet.isImported());
        QVERIFY(sheet.checks().contains(u"manoDx"_s));
        QCOMPARE(sheet.c(u"manoDx"_s), false);
        QCOMPARE(sheet.assessments().size(), 40);
    }

    void findAll_nullAuthorsReadAsEmpty()
    {
        // a table without NOT NULL on the author columns, as other software may create
        testing::TestDatabase file;
        AppDatabase::instance().connection();
        exec("PRAGMA foreign_keys = OFF");
        exec("DROP TABLE athlete_sheets");
        exec("CREATE TABLE athlete_sheets (id TEXT PRIMARY KEY, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, "
             "photo BLOB, author_first_name TEXT, author_last_name TEXT, is_imported INTEGER)");
        exec("INSERT INTO athlete_sheets VALUES ('n', '2024-01-01T00:00:00.000', '2024-01-01T00:00:00.000', NULL, "
             "NULL, NULL, NULL)");
        const AthleteSheet sheet = AthleteRepository().findAll().first();
        QCOMPARE(sheet.authorFirstName(), QString());
        QCOMPARE(sheet.authorLastName(), QString());
        QVERIFY(!sheet.isImported());
    }

    void findAll_rejectsInvalidRows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("bad created_at")
            << u"INSERT INTO athlete_sheets (id, created_at, updated_at) VALUES ('s1', 'ieri', '2024-01-01T00:00:00.000')"_s
            << u"s1"_s;
        QTest::newRow("bad updated_at")
            << u"INSERT INTO athlete_sheets (id, created_at, updated_at) VALUES ('s2', '2024-01-01T00:00:00.000', '')"_s
            << u"s2"_s;
        QTest::newRow("blob field value")
            << u"INSERT INTO athlete_sheets (id, created_at, updated_at) VALUES ('s3', '2024-01-01', '2024-01-01');"
               "INSERT INTO athlete_fields VALUES ('s3', 'nome', X'00ff')"_s
            << u"nome"_s;
        QTest::newRow("text score")
            << u"INSERT INTO athlete_sheets (id, created_at, updated_at) VALUES ('s4', '2024-01-01', '2024-01-01');"
               "INSERT INTO assessments VALUES ('s4', 'sec2_01', 'alto', '', '')"_s
            << u"sec2_01"_s;
        QTest::newRow("real score")
            << u"INSERT INTO athlete_sheets (id, created_at, updated_at) VALUES ('s5', '2024-01-01', '2024-01-01');"
               "INSERT INTO assessments VALUES ('s5', 'sec2_01', 4.5, '', '')"_s
            << u"s5"_s;
        QTest::newRow("null id")
            << u"INSERT INTO athlete_sheets (id, created_at, updated_at) VALUES (NULL, '2024-01-01', '2024-01-01')"_s
            << u"identificativo"_s;
    }
    void findAll_rejectsInvalidRows()
    {
        QFETCH(QString, sql);
        QFETCH(QString, mentions);
        testing::TestDatabase file;
        AthleteRepository().save(testing::fullSheet(1));
        AppDatabase::instance().connection().exec(sql.toStdString());
        try {
            AthleteRepository().findAll();
            QFAIL("an invalid row loaded");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains(mentions), e.what());
            QVERIFY2(e.message().contains(file.path()), e.what());
        }
    }
};

QTEST_GUILESS_MAIN(TestAthleteRepository)
#include "tst_athlete_repository.moc"
