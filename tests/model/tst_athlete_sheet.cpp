#include "data/assessment_definitions.h"
#include "models/athlete_sheet.h"
#include "models/branding_settings.h"
#include "models/technician.h"
#include "support/sheet_fixture.h"

#include <QTest>
#include <QThread>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

AthleteSheet sheetWith(FieldMap fields, AssessmentMap assessments = {})
{
    const auto t = Timestamp::parse(u"2024-05-06T07:08:09.010"_s).value();
    return AthleteSheet({ .id = u"42"_s,
        .createdAt = t,
        .updatedAt = t,
        .fields = std::move(fields),
        .assessments = std::move(assessments) });
}

} // namespace

class TestAthleteSheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void timestamp_roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("milliseconds") << u"2025-01-07T09:05:03.120"_s;
        QTest::newRow("microseconds") << u"2025-01-07T09:05:03.120456"_s;
        QTest::newRow("zero ms") << u"1999-12-31T23:59:59.000"_s;
        QTest::newRow("sub-ms only") << u"2025-01-07T09:05:03.000001"_s;
    }
    void timestamp_roundTrip()
    {
        QFETCH(QString, text);
        const auto parsed = Timestamp::parse(text);
        QVERIFY(parsed);
        QCOMPARE(parsed->toString(), text);
    }

    void timestamp_parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: not parseable
        QTest::newRow("date only") << u"2024-03-05"_s << u"2024-03-05T00:00:00.000"_s;
        QTest::newRow("seconds only") << u"2024-03-05T10:20:30"_s << u"2024-03-05T10:20:30.000"_s;
        QTest::newRow("space separator") << u"2024-03-05 10:20"_s << u"2024-03-05T10:20:00.000"_s;
        QTest::newRow("long fraction") << u"2024-03-05T10:20:30.1234567"_s << u"2024-03-05T10:20:30.123456"_s;
        QTest::newRow("italian form") << u"05/03/2024"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("bad month") << u"2024-13-05"_s << QString();
        QTest::newRow("bad day") << u"2024-02-30"_s << QString();
        QTest::newRow("trailing text") << u"2024-03-05x"_s << QString();
    }
    void timestamp_parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto parsed = Timestamp::parse(text);
        QCOMPARE(parsed ? parsed->toString() : QString(), expected);
    }

    void timestamp_utcOffsetBecomesLocal()
    {
        const auto parsed = Timestamp::parse(u"2024-03-05T10:00:00Z"_s);
        QVERIFY(parsed);
        QCOMPARE(parsed->dateTime().toUTC(), QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC));
    }

    void timestamp_microsecondsSinceEpoch()
    {
        const auto t = Timestamp::fromMicrosecondsSinceEpoch(1'736'237'103'120'456LL);
        QCOMPARE(t.microsecondsSinceEpoch(), 1'736'237'103'120'456LL);
        QCOMPARE(t.subMillisecond(), 456);
        QVERIFY(t.toString().endsWith(u".120456"_s));
    }

    void construction_completesCatalogueAndKeepsOthers()
    {
        AssessmentMap given { { u"sec2_01"_s, AssessmentEntry { 4, u"A"_s, u"ok"_s } } };
        AthleteSheet sheet = sheetWith({}, given);
        QCOMPARE(sheet.assessments().size(), 40);
        QCOMPARE(sheet.a(u"sec2_01"_s), (AssessmentEntry { 4, u"A"_s, u"ok"_s }));
        QCOMPARE(sheet.a(u"sec4_16"_s), AssessmentEntry {});

        AthleteSheet other = sheetWith({}, { { u"old_item"_s, AssessmentEntry { 2, {}, {} } } });
        QCOMPARE(other.assessments().size(), 41);
        QCOMPARE(other.a(u"old_item"_s).score, 2);
        QCOMPARE(other.a(u"new_item"_s), AssessmentEntry {});
        QCOMPARE(other.assessments().size(), 42);
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("cognome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << u"Mario"_s << u"Rossi"_s << u"Rossi Mario"_s;
        QTest::newRow("blanks") << u"  "_s << u" "_s << u"Nuovo atleta"_s;
        QTest::newRow("surname only") << QString() << u"Rossi"_s << u"Rossi"_s;
        QTest::newRow("name only") << u" Mario "_s << QString() << u"Mario"_s;
    }
    void displayName()
    {
        QFETCH(QString, nome);
        QFETCH(QString, cognome);
        QFETCH(QString, expected);
        QCOMPARE(sheetWith({ { keys::nome, nome }, { keys::cognome, cognome } }).displayName(), expected);
    }

    void athleteKey_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("cognome");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("names") << u"MARIO"_s << u"  Rossi "_s << QString() << u"rossi|mario"_s;
        QTest::newRow("surname only") << QString() << u"Rossi"_s << u"X"_s << u"rossi|"_s;
        QTest::newRow("code") << u" "_s << QString() << u" AB12 "_s << u"id:ab12"_s;
        QTest::newRow("nothing") << QString() << QString() << u"  "_s << u"sheet:42"_s;
        QTest::newRow("unicode folding") << u"ÉLODIE"_s << u"ÀLVARO"_s << QString() << u"àlvaro|élodie"_s;
    }
    void athleteKey()
    {
        QFETCH(QString, nome);
        QFETCH(QString, cognome);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(sheetWith({ { keys::nome, nome }, { keys::cognome, cognome }, { keys::idAtleta, code } }).athleteKey(),
            expected);
    }

    void sheetDate_fallsBackToCreation()
    {
        QCOMPARE(sheetWith({ { keys::dataScheda, u"2024-03-05"_s } }).sheetDate().date(), QDate(2024, 3, 5));
        const AthleteSheet italian = sheetWith({ { keys::dataScheda, u"05/03/2024"_s } });
        QCOMPARE(italian.sheetDate(), italian.createdAt().dateTime());
        const AthleteSheet missing = sheetWith({});
        QCOMPARE(missing.sheetDate(), missing.createdAt().dateTime());
    }

    void authorName_trimsAroundMissingParts()
    {
        AthleteSheet sheet = sheetWith({});
        QCOMPARE(sheet.authorName(), QString());
        sheet.setAuthor(QString(), u"Bianchi"_s);
        QCOMPARE(sheet.authorName(), u"Bianchi"_s);
        sheet.setAuthor(u"Laura"_s, u"Bianchi"_s);
        QCOMPARE(sheet.authorName(), u"Bianchi Laura"_s);
    }

    void newForAthlete_carriesIdentityAndPhotoOnly()
    {
        const AthleteSheet source = testing::fullSheet(5, 1024);
        const Timestamp now(QDateTime(QDate(2025, 1, 7), QTime(10, 30, 0, 250)), 125);
        const AthleteSheet sheet = AthleteSheet::newForAthlete(now, source);
        QCOMPARE(sheet.f(keys::dataScheda), u"2025-01-07"_s);
        QCOMPARE(sheet.fields().size(), 10);
        for (const auto &key : athleteIdentityKeys())
            QCOMPARE(sheet.f(key), source.f(key));
        QVERIFY(sheet.checks().isEmpty());
        QCOMPARE(sheet.assessments().size(), 40);
        for (const auto &entry : sheet.assessments())
            QCOMPARE(entry, AssessmentEntry {});
        QCOMPARE(sheet.photoBytes(), source.photoBytes());
        QCOMPARE(sheet.id(), QString::number(now.microsecondsSinceEpoch()));
        QCOMPARE(sheet.createdAt(), now);
        QCOMPARE(sheet.updatedAt(), now);
        QVERIFY(sheet.authorName().isEmpty());
        QVERIFY(!sheet.isImported());

        // missing identity fields are still written, as empty texts
        const AthleteSheet fromEmpty = AthleteSheet::newForAthlete(now, sheetWith({}));
        QCOMPARE(fromEmpty.fields().size(), 10);
        QVERIFY(fromEmpty.fields().contains(keys::annoInizio));
    }

    void changes_touchButReadsDoNot()
    {
        AthleteSheet sheet = sheetWith({ { keys::nome, u"Mario"_s } });
        const Timestamp before = sheet.updatedAt();
        QCOMPARE(sheet.f(keys::nome), u"Mario"_s);
        QCOMPARE(sheet.c(u"manoDx"_s), false);
        sheet.a(u"sec2_01"_s);
        QCOMPARE(sheet.updatedAt(), before);
        sheet.setField(keys::cognome, u"Rossi"_s);
        QVERIFY(sheet.updatedAt() > before);
        const Timestamp afterField = sheet.updatedAt();
        QThread::usleep(50);
        sheet.setCheck(u"manoDx"_s, false);
        QVERIFY(sheet.updatedAt() > afterField);
        QVERIFY(sheet.checks().contains(u"manoDx"_s));
    }

    void toJson_keepsMemberOrder()
    {
        AthleteSheet sheet = testing::fullSheet(1, 3);
        const auto json = sheet.toJson();
        std::vector<std::string> members;
        for (auto it = json.begin(); it != json.end(); ++it)
            members.push_back(it.key());
        QCOMPARE(members,
            (std::vector<std::string> { "id", "createdAt", "updatedAt", "fields", "checks", "assessments", "photo",
                "authorFirstName", "authorLastName", "isImported" }));
        QCOMPARE(QString::fromStdString(json["createdAt"].get<std::string>()), sheet.createdAt().toString());
        QCOMPARE(json["photo"].get<std::string>(), sheet.photoBytes()->toBase64().toStdString());
        QCOMPARE(json["assessments"]["sec2_01"]["score"].get<int>(), sheet.a(u"sec2_01"_s).score);
        QVERIFY(testing::emptySheet().toJson()["photo"].is_null());
    }

    void technician_isComplete()
    {
        QVERIFY(Technician({ u"Laura"_s, u"Bianchi"_s }).isComplete());
        QVERIFY(!Technician({ u" "_s, u"Bianchi"_s }).isComplete());
        QVERIFY(!Technician({ u"Laura"_s, QString() }).isComplete());
    }

    void branding_titleAndCopyWith()
    {
        QCOMPARE(BrandingSettings().title(), u"Velmora"_s);
        QCOMPARE(BrandingSettings(u"  Arcieri del Lago "_s, {}).title(), u"Velmora - Arcieri del Lago"_s);
        QCOMPARE(BrandingSettings(u"   "_s, {}).title(), u"Velmora"_s);
        const BrandingSettings branding(u"Club"_s, QByteArray("logo"));
        QCOMPARE(branding.copyWith(u"Altro"_s).logoBytes(), QByteArray("logo"));
        QCOMPARE(branding.copyWith(std::nullopt, QByteArray("new")).organization(), u"Club"_s);
        QCOMPARE(branding.copyWith(std::nullopt, std::nullopt), branding);
    }
};

QTEST_GUILESS_MAIN(TestAthleteSheet)
#include "tst_athlete_sheet.moc"
