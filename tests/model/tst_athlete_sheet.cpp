/*
 * Tests the athlete sheet model and the values it is built from: timestamps parsed from text and
 * printed back, the sheet's catalogue of assessment items, the names and athlete keys derived from
 * its fields, and the summary that must agree with the sheet. Each case builds its sheet through
 * sheetWith, which fixes the id "42" and one creation and update time, so derived values such as
 * "sheet:42" and fallback dates are predictable. Sheets made from a clock take their id and times
 * from the fake clock's microseconds. One case sets TZ to Europe/Rome for the rest of the process,
 * because it needs a wall-clock hour that repeats.
 */
#include "data/assessment_definitions.h"
#include "models/athlete_sheet.h"
#include "models/branding_settings.h"
#include "models/sheet_summary.h"
#include "models/technician.h"
#include "support/fake_clock.h"
#include "support/sheet_fixture.h"

#include <QTest>
#include <QTimeZone>

#include <cstdlib>
#include <ctime>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

AthleteSheet sheetWith(FieldMap fields, AssessmentMap assessments = {})
{
    // value() because parse returns an optional; the text here is known to parse.
    const auto t = Timestamp::parse(u"2024-05-06T07:08:09.010"_s).value();
    // The id "42" is the one the athlete key falls back to, as "sheet:42".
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
        // Six fraction digits are printed when the sub-millisecond part is not zero, three when it
        // is, so each text returns unchanged.
        QTest::newRow("microseconds") << u"2025-01-07T09:05:03.120456"_s;
        QTest::newRow("zero ms") << u"1999-12-31T23:59:59.000"_s;
        // Only one microsecond past the second still needs all six digits: ".000001".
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
        // An empty expected text means parse gives no value.
        QTest::addColumn<QString>("expected"); // empty: not parseable
        QTest::newRow("date only") << u"2024-03-05"_s << u"2024-03-05T00:00:00.000"_s;
        QTest::newRow("seconds only") << u"2024-03-05T10:20:30"_s << u"2024-03-05T10:20:30.000"_s;
        QTest::newRow("space separator") << u"2024-03-05 10:20"_s << u"2024-03-05T10:20:00.000"_s;
        // Digits past the sixth are cut, not rounded: .1234567 keeps .123456.
        QTest::newRow("long fraction") << u"2024-03-05T10:20:30.1234567"_s << u"2024-03-05T10:20:30.123456"_s;
        // The dd/mm/yyyy form is refused here, although sheetDate is tested with it below.
        QTest::newRow("italian form") << u"05/03/2024"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("bad month") << u"2024-13-05"_s << QString();
        // A day that the month lacks is refused, not moved into March.
        QTest::newRow("bad day") << u"2024-02-30"_s << QString();
        QTest::newRow("trailing text") << u"2024-03-05x"_s << QString();
    }
    void timestamp_parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto parsed = Timestamp::parse(text);
        // No value is compared as an empty text, so refusal matches the empty expected column.
        QCOMPARE(parsed ? parsed->toString() : QString(), expected);
    }

    void timestamp_utcOffsetBecomesLocal()
    {
        const auto parsed = Timestamp::parse(u"2024-03-05T10:00:00Z"_s);
        QVERIFY(parsed);
        // Compared in UTC, so the check holds whatever the local time zone is.
        QCOMPARE(parsed->dateTime().toUTC(), QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC));
    }

    void timestamp_microsecondsSinceEpoch()
    {
        // 1,736,237,103,120,456 µs has .120 as milliseconds and 456 as the sub-millisecond part.
        const auto t = Timestamp::fromMicrosecondsSinceEpoch(1'736'237'103'120'456LL);
        QCOMPARE(t.microsecondsSinceEpoch(), 1'736'237'103'120'456LL);
        QCOMPARE(t.subMillisecond(), 456);
        QVERIFY(t.toString().endsWith(u".120456"_s));
    }

    void construction_completesCatalogueAndKeepsOthers()
    {
        AssessmentMap given { { u"sec2_01"_s, AssessmentEntry { 4, u"A"_s, u"ok"_s } } };
        AthleteSheet sheet = sheetWith({}, given);
        // The missing items of the catalogue are filled in, 40 in all, and the given item keeps
        // its values.
        QCOMPARE(sheet.assessments().size(), 40);
        QCOMPARE(sheet.entry(u"sec2_01"_s), (AssessmentEntry { 4, u"A"_s, u"ok"_s }));
        QCOMPARE(sheet.entry(u"sec4_16"_s), AssessmentEntry {});

        AthleteSheet other = sheetWith({}, { { u"old_item"_s, AssessmentEntry { 2, {}, {} } } });
        // An item outside the catalogue is kept beside the 40: 40 + 1 = 41.
        QCOMPARE(other.assessments().size(), 41);
        QCOMPARE(other.entry(u"old_item"_s).score, 2);
        // Reading an item the sheet lacks adds nothing.
        QCOMPARE(other.entry(u"new_item"_s), AssessmentEntry {});
        QCOMPARE(other.assessments().size(), 41);
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("cognome");
        QTest::addColumn<QString>("expected");
        // The surname comes first, then the name.
        QTest::newRow("both") << u"Mario"_s << u"Rossi"_s << u"Rossi Mario"_s;
        // Blank names are trimmed away, leaving the fallback text.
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
        // Both names are trimmed and lower-cased, surname first; a code is ignored while there is
        // a name.
        QTest::newRow("names") << u"MARIO"_s << u"  Rossi "_s << QString() << u"rossi|mario"_s;
        QTest::newRow("surname only") << QString() << u"Rossi"_s << u"X"_s << u"rossi|"_s;
        // With no names the trimmed, lower-cased code is used after "id:".
        QTest::newRow("code") << u" "_s << QString() << u" AB12 "_s << u"id:ab12"_s;
        // A blank code leaves only the sheet's own id, which is 42 from sheetWith.
        QTest::newRow("nothing") << QString() << QString() << u"  "_s << u"sheet:42"_s;
        // Lower-casing covers accented capitals: À becomes à and É becomes é.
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
        // Only the ISO form is read; an Italian date or a missing one falls back to the creation
        // time.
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
        // A missing name leaves no stray space, just the surname.
        sheet.setAuthor(QString(), u"Bianchi"_s);
        QCOMPARE(sheet.authorName(), u"Bianchi"_s);
        sheet.setAuthor(u"Laura"_s, u"Bianchi"_s);
        // Surname first, as in displayName: "Bianchi Laura".
        QCOMPARE(sheet.authorName(), u"Bianchi Laura"_s);
    }

    // The same cases through the sheet and through its summary: the home screen must name,
    // group and date a sheet exactly as the editor and the report do.
    void summary_agreesWithSheet_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("cognome");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("date");
        QTest::newRow("names and date") << u"Mario"_s << u"Rossi"_s << QString() << u"2024-03-05"_s;
        QTest::newRow("blank names") << u"  "_s << u" "_s << QString() << QString();
        QTest::newRow("surname only, padded") << QString() << u"  Rossi "_s << u"X"_s << u"05/03/2024"_s;
        QTest::newRow("name only, capitals") << u" MARIO "_s << QString() << QString() << u"2024-03-05T10:20:30"_s;
        QTest::newRow("athlete code") << u" "_s << QString() << u" AB12 "_s << u"20240305"_s;
        QTest::newRow("nothing at all") << QString() << QString() << u"  "_s << u"ieri"_s;
        QTest::newRow("accented capitals") << u"ÉLODIE"_s << u"ÀLVARO"_s << QString() << u"2025-01-07"_s;
    }
    void summary_agreesWithSheet()
    {
        QFETCH(QString, nome);
        QFETCH(QString, cognome);
        QFETCH(QString, code);
        QFETCH(QString, date);
        AthleteSheet sheet = sheetWith({ { keys::nome, nome }, { keys::cognome, cognome }, { keys::idAtleta, code },
            { keys::dataScheda, date }, { keys::societa, u"Arcieri del Lago"_s }, { keys::stagione, u"2025"_s },
            { keys::email, u"non nel riassunto"_s } });
        // The padded name checks that the summary treats padding in the author just as the sheet
        // does.
        sheet.setAuthor(u" Laura"_s, QString());
        sheet.setImported(true);
        // Any photo bytes count as a photo for the summary's flag.
        sheet.setPhotoBytes(QByteArray("foto"));
        const SheetSummary summary = sheet.summary();
        QCOMPARE(summary.id, sheet.id());
        QCOMPARE(summary.displayName(), sheet.displayName());
        QCOMPARE(summary.athleteKey(), sheet.athleteKey());
        QCOMPARE(summary.sheetDate(), sheet.sheetDate());
        QCOMPARE(summary.authorName(), sheet.authorName());
        // Every key the summary keeps must read the same through both.
        for (const auto &key : SheetSummary::summaryFieldKeys())
            QCOMPARE(summary.field(key), sheet.field(key));
        QVERIFY(summary.isImported);
        QVERIFY(summary.hasPhoto);
        // Fields outside summaryFieldKeys, such as the email, are left out of the summary.
        QVERIFY(!summary.fields.contains(keys::email));
    }

    void createEmpty_holdsOnlyTodaysDate()
    {
        // The clock counts microseconds: milliseconds × 1000 + 456, which prints as .120456.
        const testing::FakeClock clock(
            QDateTime(QDate(2025, 1, 5), QTime(9, 15, 30, 120)).toMSecsSinceEpoch() * 1000 + 456);
        const AthleteSheet sheet = AthleteSheet::createEmpty(clock);
        // The id is the clock's microseconds in decimal, digits only.
        QCOMPARE(sheet.id(), QString::number(clock.microsecondsSinceEpoch()));
        QVERIFY(std::all_of(sheet.id().cbegin(), sheet.id().cend(), [](QChar c) { return c.isDigit(); }));
        // Today's date is the only field a new sheet holds.
        QCOMPARE(sheet.fields(), (FieldMap { { keys::dataScheda, u"2025-01-05"_s } }));
        QCOMPARE(sheet.createdAt(), clock.now());
        QCOMPARE(sheet.updatedAt(), clock.now());
        QCOMPARE(sheet.createdAt().toString(), u"2025-01-05T09:15:30.120456"_s);
        QCOMPARE(sheet.assessments().size(), 40);
        QVERIFY(sheet.checks().isEmpty());
        QVERIFY(!sheet.photoBytes());
    }

    // When daylight saving ends the wall clock shows 02:30 twice; an id taken from the wall
    // clock would be the same both times, and the second save would replace the first sheet.
    void ids_stayUniqueInTheRepeatedHour()
    {
        // TZ is read by tzset; the zone is set so that 02:30 happens twice on 27 October 2024.
        if (qgetenv("TZ") != "Europe/Rome") {
            qputenv("TZ", "Europe/Rome");
            tzset();
        }
        // 00:30 UTC is 02:30 in summer time (UTC+2); an hour later, 01:30 UTC is 02:30 again in
        // winter time (UTC+1).
        const qint64 firstInstant = QDateTime(QDate(2024, 10, 27), QTime(0, 30), QTimeZone::utc()).toMSecsSinceEpoch();
        testing::FakeClock clock(firstInstant * 1000);
        const AthleteSheet first = AthleteSheet::createEmpty(clock);
        clock.advance(std::chrono::hours(1));
        const AthleteSheet second = AthleteSheet::newForAthlete(clock, first);
        QCOMPARE(first.createdAt().toString(), u"2024-10-27T02:30:00.000"_s);
        QCOMPARE(second.createdAt().toString(), u"2024-10-27T02:30:00.000"_s);
        QVERIFY(first.id() != second.id());
        // The ids differ by exactly the hour in microseconds, 3,600,000,000, because they come
        // from the clock, not the wall time.
        QCOMPARE(second.id().toLongLong() - first.id().toLongLong(), 3'600'000'000LL);
    }

    void newForAthlete_carriesIdentityAndPhotoOnly()
    {
        const AthleteSheet source = testing::fullSheet(5, 1024);
        // 10:30:00.250 plus 125 µs as the sub-millisecond part.
        const Timestamp now(QDateTime(QDate(2025, 1, 7), QTime(10, 30, 0, 250)), 125);
        const testing::FakeClock clock(now.microsecondsSinceEpoch());
        const AthleteSheet sheet = AthleteSheet::newForAthlete(clock, source);
        QCOMPARE(sheet.field(keys::dataScheda), u"2025-01-07"_s);
        // Ten fields whatever the source holds: the sheet date and the identity keys copied below.
        QCOMPARE(sheet.fields().size(), 10);
        for (const auto &key : athleteIdentityKeys())
            QCOMPARE(sheet.field(key), source.field(key));
        QVERIFY(sheet.checks().isEmpty());
        QCOMPARE(sheet.assessments().size(), 40);
        for (const auto &entry : sheet.assessments())
            QCOMPARE(entry, AssessmentEntry {});
        // The photo is carried over with the identity; the checks and assessment entries start
        // empty.
        QCOMPARE(sheet.photoBytes(), source.photoBytes());
        QCOMPARE(sheet.id(), QString::number(now.microsecondsSinceEpoch()));
        QCOMPARE(sheet.createdAt(), now);
        QCOMPARE(sheet.updatedAt(), now);
        QVERIFY(sheet.authorName().isEmpty());
        QVERIFY(!sheet.isImported());

        // missing identity fields are still written, as empty texts
        const AthleteSheet fromEmpty = AthleteSheet::newForAthlete(clock, sheetWith({}));
        QCOMPARE(fromEmpty.fields().size(), 10);
        QVERIFY(fromEmpty.fields().contains(keys::annoInizio));
    }

    void changes_touchButReadsDoNot()
    {
        AthleteSheet sheet = sheetWith({ { keys::nome, u"Mario"_s } });
        // The clock runs one second ahead, so any change moves updatedAt past its first value.
        testing::FakeClock clock(sheet.updatedAt().microsecondsSinceEpoch() + 1'000'000);
        const Timestamp before = sheet.updatedAt();
        QCOMPARE(sheet.field(keys::nome), u"Mario"_s);
        QCOMPARE(sheet.isChecked(u"manoDx"_s), false);
        QCOMPARE(sheet.entry(u"sec4_16"_s), AssessmentEntry {});
        // Reading a field, a check or an entry leaves the update time as it was.
        QCOMPARE(sheet.updatedAt(), before);
        sheet.setField(keys::cognome, u"Rossi"_s, clock);
        QCOMPARE(sheet.updatedAt(), clock.now());
        clock.advance(std::chrono::microseconds(50));
        // Setting a check to false still records it, so the key appears among the checks.
        sheet.setCheck(u"manoDx"_s, false, clock);
        QCOMPARE(sheet.updatedAt(), clock.now());
        QVERIFY(sheet.checks().contains(u"manoDx"_s));
        clock.advance(std::chrono::microseconds(50));
        sheet.setEntry(u"sec2_01"_s, AssessmentEntry { 4, u"A"_s, u"ok"_s }, clock);
        QCOMPARE(sheet.updatedAt(), clock.now());
        QCOMPARE(sheet.entry(u"sec2_01"_s), (AssessmentEntry { 4, u"A"_s, u"ok"_s }));
        clock.advance(std::chrono::seconds(3));
        // touch stamps the sheet with the clock's time without changing any field.
        sheet.touch(clock);
        QCOMPARE(sheet.updatedAt(), clock.now());
    }

    void technician_isComplete()
    {
        QVERIFY(Technician({ u"Laura"_s, u"Bianchi"_s }).isComplete());
        // A blank name counts as missing.
        QVERIFY(!Technician({ u" "_s, u"Bianchi"_s }).isComplete());
        QVERIFY(!Technician({ u"Laura"_s, QString() }).isComplete());
    }

    void branding_titleAndCopyWith()
    {
        QCOMPARE(BrandingSettings().title(), u"Velmora"_s);
        // The organization is trimmed and follows the application name after " - ".
        QCOMPARE(BrandingSettings(u"  Arcieri del Lago "_s, {}).title(), u"Velmora - Arcieri del Lago"_s);
        QCOMPARE(BrandingSettings(u"   "_s, {}).title(), u"Velmora"_s);
        const BrandingSettings branding(u"Club"_s, QByteArray("logo"));
        QCOMPARE(branding.copyWith(u"Altro"_s).logoBytes(), QByteArray("logo"));
        // nullopt keeps the current value, so copying with two nullopts gives an equal copy.
        QCOMPARE(branding.copyWith(std::nullopt, QByteArray("new")).organization(), u"Club"_s);
        QCOMPARE(branding.copyWith(std::nullopt, std::nullopt), branding);
    }
};

QTEST_GUILESS_MAIN(TestAthleteSheet)
#include "tst_athlete_sheet.moc"
