/*
 * Tests SheetSession, which holds one AthleteSheet being edited and writes it back through the
 * repository. Every edit stamps updatedAt with the FakeClock and emits a specific signal plus
 * changed. Saving is delayed by a timer on that same clock, so the tests drive time with advance
 * and count pending timers. flush writes at once if there are unsaved edits, while save writes
 * unconditionally. Failures, forced by breakSheetSaves, are reported once per run of failures and
 * retried on a back-off until a save succeeds or abandonEdits drops the edits.
 */
#include "data/assessment_definitions.h"
#include "repositories/athlete_repository.h"
#include "services/sheet_session.h"
#include "support/fake_clock.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"

#include <QSignalSpy>
#include <QTest>

#include <array>

using namespace velmora;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class TestSheetSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_file = std::make_unique<testing::TestDatabase>(); }
    void cleanup() { m_file.reset(); }

    void burstOfEdits_givesOneSaveAfterTheLast()
    {
        testing::FakeClock clock;
        const AthleteSheet stored = testing::emptySheet();
        AthleteRepository().save(stored);
        SheetSession session(stored, clock);
        QSignalSpy saves(&session, &SheetSession::saved);
        QString typed;
        // Five keystrokes 100 ms apart; each one restarts the delay, so nothing has been stored by
        // the end of the loop.
        for (const QChar c : u"Rossi"_s) {
            typed += c;
            session.setField(keys::cognome, typed);
            clock.advance(100ms);
        }
        QCOMPARE(saves.size(), 0);
        QCOMPARE(testing::storedField(stored.id(), keys::cognome), QString());
        // The last edit came at 400 ms and the clock now stands at 500 ms; the save is due 450 ms
        // after the last edit, at 850 ms, so +349 ms stops one short and +1 ms reaches it.
        clock.advance(349ms);
        QCOMPARE(saves.size(), 0);
        clock.advance(1ms);
        QCOMPARE(saves.size(), 1);
        QCOMPARE(testing::storedField(stored.id(), keys::cognome), u"Rossi"_s);
        QVERIFY(!session.isModified());
        // No new edits, so no further save however long the clock runs.
        clock.advance(10s);
        QCOMPARE(saves.size(), 1);
    }

    // Every kind of change stamps the sheet and is announced for the views that show it.
    void changes_stampAndAnnounce()
    {
        testing::FakeClock clock;
        SheetSession session(testing::emptySheet(), clock);
        QSignalSpy fields(&session, &SheetSession::fieldChanged);
        QSignalSpy checks(&session, &SheetSession::checkChanged);
        QSignalSpy entries(&session, &SheetSession::entryChanged);
        QSignalSpy photos(&session, &SheetSession::photoChanged);
        QSignalSpy changes(&session, &SheetSession::changed);

        // Moving the clock before each kind of change lets each updatedAt check tell that stamp
        // apart from the previous one.
        clock.advance(1s);
        session.setField(keys::nome, u"Anna"_s);
        QCOMPARE(session.sheet().updatedAt(), clock.now());
        clock.advance(1s);
        session.setCheck(u"manoDx"_s, true);
        QCOMPARE(session.sheet().updatedAt(), clock.now());
        clock.advance(1s);
        // changeEntry passes the entry to the callback to edit in place; each call emits
        // entryChanged, even when the calls target the same entry.
        session.changeEntry(u"sec3_02"_s, [](AssessmentEntry &entry) { entry.score = 4; });
        session.changeEntry(u"sec3_02"_s, [](AssessmentEntry &entry) { entry.priority = u"A"_s; });
        session.changeEntry(u"sec3_02"_s, [](AssessmentEntry &entry) { entry.notes = u"ok"_s; });
        QCOMPARE(session.sheet().updatedAt(), clock.now());
        clock.advance(1s);
        session.setPhoto(QByteArray("jpeg"));
        QCOMPARE(session.sheet().updatedAt(), clock.now());

        QCOMPARE(fields.size(), 1);
        QCOMPARE(fields.first().first().toString(), keys::nome);
        QCOMPARE(checks.size(), 1);
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.last().first().toString(), u"sec3_02"_s);
        QCOMPARE(photos.size(), 1);
        // 1 field + 1 check + 3 entries + 1 photo = 6 changed signals.
        QCOMPARE(changes.size(), 6);
        QCOMPARE(session.sheet().entry(u"sec3_02"_s), (AssessmentEntry { 4, u"A"_s, u"ok"_s }));
    }

    void flush_storesWhatTheTimerWouldHave()
    {
        testing::FakeClock clock;
        const AthleteSheet stored = testing::emptySheet();
        AthleteRepository().save(stored);
        SheetSession session(stored, clock);
        session.setField(keys::nome, u"Anna"_s);
        // At 200 ms the delayed save has not fired yet; flush writes right away and leaves no
        // timer pending.
        clock.advance(200ms);
        QVERIFY(session.flush());
        QCOMPARE(testing::storedField(stored.id(), keys::nome), u"Anna"_s);
        QCOMPARE(clock.pendingTimers(), 0);
        // nothing new to store: no write at all
        QSignalSpy saves(&session, &SheetSession::saved);
        // flush with nothing modified returns true without writing.
        QVERIFY(session.flush());
        QCOMPARE(saves.size(), 0);
    }

    void save_keepsTheDelayedSavePending()
    {
        testing::FakeClock clock;
        SheetSession session(testing::emptySheet(), clock);
        QSignalSpy saves(&session, &SheetSession::saved);
        session.setField(keys::nome, u"Anna"_s);
        // save writes even when nothing has changed since the last write: two calls give two saved
        // signals, and neither cancels the timer that setField armed, which fires a third save at
        // 450 ms.
        QVERIFY(session.save());
        QVERIFY(session.save());
        QCOMPARE(saves.size(), 2);
        clock.advance(450ms);
        QCOMPARE(saves.size(), 3);
    }

    void failingSave_isReportedOnceAndRetried()
    {
        testing::FakeClock clock;
        const AthleteSheet stored = testing::emptySheet();
        AthleteRepository().save(stored);
        SheetSession session(stored, clock);
        QSignalSpy failures(&session, &SheetSession::saveFailed);
        QSignalSpy saves(&session, &SheetSession::saved);
        QSignalSpy modified(&session, &SheetSession::modifiedChanged);
        // From here on, repository writes fail with a disk-full message until repairSheetSaves.
        testing::breakSheetSaves();

        session.setField(keys::nome, u"A"_s);
        // The first delayed save fails at 450 ms; the second one at 900 ms and the flush after it
        // fail too, yet only one failure is reported.
        clock.advance(450ms);
        session.setField(keys::nome, u"An"_s);
        clock.advance(450ms);
        QVERIFY(!session.flush());
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.first().first().toString().contains(u"disk is full"_s),
            qPrintable(failures.first().first().toString()));
        QCOMPARE(saves.size(), 0);
        QVERIFY(session.isModified());
        // The failed edits stay in memory even though the stored row still has no value.
        QCOMPARE(session.sheet().field(keys::nome), u"An"_s);
        QCOMPARE(testing::storedField(stored.id(), keys::nome), QString());

        testing::repairSheetSaves();
        session.setField(keys::nome, u"Ann"_s);
        clock.advance(450ms);
        QCOMPARE(saves.size(), 1);
        QCOMPARE(testing::storedField(stored.id(), keys::nome), u"Ann"_s);
        QVERIFY(!session.isModified());
        // modifiedChanged fired only twice: true on the first edit and false after the successful
        // save; the failures in between did not toggle it.
        QCOMPARE(modified.size(), 2);
        QCOMPARE(modified.last().first().toBool(), false);

        // a new run of failures is reported again
        testing::breakSheetSaves();
        // After a success, the next failure starts a new run and is reported again.
        session.setField(keys::nome, u"Anna"_s);
        QVERIFY(!session.flush());
        QCOMPARE(failures.size(), 2);
    }

    // After a failed save nobody has to type again or press Ctrl+S: the session tries again
    // by itself, 2, 5 and 10 s after each failure and every 30 s after that, and stops once a
    // save succeeds.
    void failedSave_isRetriedOnABackOff_data()
    {
        QTest::addColumn<int>("failuresBeforeRepair");
        QTest::addColumn<qint64>("savedAfterMs");
        // Times from the first failed save (at 450 ms).
        QTest::newRow("after the first retry") << 1 << 2'000LL;
        QTest::newRow("after the second") << 2 << 7'000LL;
        QTest::newRow("after the third") << 3 << 17'000LL;
        // The gaps between attempts are 2, 5 and 10 s, then 30 s: 17 000 + 30 000 = 47 000, then
        // 47 000 + 30 000 = 77 000.
        QTest::newRow("then every 30 s") << 4 << 47'000LL;
        QTest::newRow("and on") << 5 << 77'000LL;
    }
    void failedSave_isRetriedOnABackOff()
    {
        QFETCH(int, failuresBeforeRepair);
        QFETCH(qint64, savedAfterMs);
        testing::FakeClock clock;
        const AthleteSheet stored = testing::emptySheet();
        AthleteRepository().save(stored);
        SheetSession session(stored, clock);
        QSignalSpy saves(&session, &SheetSession::saved);
        QSignalSpy failures(&session, &SheetSession::saveFailed);
        testing::breakSheetSaves();
        session.setField(keys::nome, u"Anna"_s);
        clock.advance(450ms);
        QCOMPARE(failures.size(), 1);
        // The attempts before the repair fail as well, each told only once.
        const std::array<qint64, 5> attempts { 2'000, 7'000, 17'000, 47'000, 77'000 };
        qint64 now = 0;
        // Lets failuresBeforeRepair − 1 retries run and fail; for a row with 3 failures the clock
        // steps to 2 000 ms and then 7 000 ms, leaving now = 7 000.
        for (int i = 0; i < failuresBeforeRepair - 1; ++i) {
            clock.advance(std::chrono::milliseconds(attempts[i] - now));
            now = attempts[i];
        }
        QCOMPARE(failures.size(), 1);
        testing::repairSheetSaves();
        // Stops 1 ms before the first retry after the repair: for that same row, 17 000 − 7 000 −
        // 1 = 9 999 ms.
        clock.advance(std::chrono::milliseconds(savedAfterMs - now - 1));
        QCOMPARE(saves.size(), 0);
        QCOMPARE(testing::storedField(stored.id(), keys::nome), QString());
        clock.advance(1ms);
        QCOMPARE(saves.size(), 1);
        QCOMPARE(testing::storedField(stored.id(), keys::nome), u"Anna"_s);
        QVERIFY(!session.isModified());
        // After a successful retry, no retry timer is left pending.
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void abandonedEdits_areNotTriedAgain()
    {
        testing::FakeClock clock;
        const AthleteSheet stored = testing::emptySheet();
        AthleteRepository().save(stored);
        SheetSession session(stored, clock);
        testing::breakSheetSaves();
        session.setField(keys::nome, u"Anna"_s);
        QVERIFY(!session.flush());
        // Drops the unsaved edits together with the recorded failure and the retry timer.
        session.abandonEdits();
        QVERIFY(!session.isModified());
        QVERIFY(!session.saveFailure());
        QCOMPARE(clock.pendingTimers(), 0);
        testing::repairSheetSaves();
        // A minute covers the 2, 5, 10 and 30 s retries, yet nothing is written because the edits
        // were abandoned.
        clock.advance(60s);
        QCOMPARE(testing::storedField(stored.id(), keys::nome), QString());
    }

    void droppedSession_cancelsItsTimer()
    {
        testing::FakeClock clock;
        {
            // Deliberately left unsaved, so a timer is still pending when the session goes out of
            // scope.
            SheetSession session(testing::emptySheet(), clock);
            session.setField(keys::nome, u"Anna"_s);
            QCOMPARE(clock.pendingTimers(), 1);
        }
        QCOMPARE(clock.pendingTimers(), 0);
        // Running the clock after the session is gone checks that no timer calls back into it.
        clock.advance(1s);
    }

private:
    std::unique_ptr<testing::TestDatabase> m_file;
};

QTEST_GUILESS_MAIN(TestSheetSession)
#include "tst_sheet_session.moc"
