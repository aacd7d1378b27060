// Work off the user-interface thread: results and failures come back on the owner's thread,
// never to an owner that is gone, and a closing owner waits for what it started.
#include "services/background_work.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>

using namespace velmora;
using namespace Qt::StringLiterals;

// Drives BackgroundWork through run<T>(job, onResult, onFailure), its busy state and the
// busyChanged signal.
class TstBackgroundWork : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void results_comeBackOnTheOwnersThread_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::newRow("a result") << false;
        QTest::newRow("a failure") << true;
    }
    void results_comeBackOnTheOwnersThread()
    {
        QFETCH(bool, throws);
        BackgroundWork work;
        QSignalSpy busy(&work, &BackgroundWork::busyChanged);
        QThread *ranOn = nullptr;
        QThread *deliveredOn = nullptr;
        int result = 0;
        QString failure;
        // The job runs on another thread. Exactly one of the two callbacks is expected, and each
        // one records the thread it was called on.
        work.run<int>(
            [&] {
                ranOn = QThread::currentThread();
                // A thrown std::runtime_error must come back as a failure whose message is the
                // exception's what() text.
                if (throws)
                    throw std::runtime_error("disco pieno");
                return 42;
            },
            [&](int value) {
                deliveredOn = QThread::currentThread();
                result = value;
            },
            [&](const QString &message) {
                deliveredOn = QThread::currentThread();
                failure = message;
            });
        // The object must report busy as soon as run returns. QTRY_VERIFY then spins the event
        // loop, which the hand-back to this thread needs.
        QVERIFY(work.isBusy());
        QTRY_VERIFY(!work.isBusy());
        QVERIFY(ranOn && ranOn != QThread::currentThread());
        QCOMPARE(deliveredOn, QThread::currentThread());
        QCOMPARE(result, throws ? 0 : 42);
        QCOMPARE(failure, throws ? u"disco pieno"_s : QString());
        // busyChanged fires exactly twice, true and then false, for a single job.
        QCOMPARE(busy.size(), 2);
        QCOMPARE(busy.at(0).at(0).toBool(), true);
        QCOMPARE(busy.at(1).at(0).toBool(), false);
    }

    void waitForAll_handsEveryResultBack()
    {
        BackgroundWork work(nullptr, 2);
        int delivered = 0;
        for (int i = 0; i < 6; ++i)
            work.run<int>([i] { return i; }, [&](int) { ++delivered; }, [](const QString &) {});
        // waitForAll is expected to return only after every result callback has run, so no
        // event-loop turn is needed before counting.
        work.waitForAll();
        QCOMPARE(delivered, 6);
        QVERIFY(!work.isBusy());
    }

    void dropQueued_skipsWhatHasNotStarted()
    {
        BackgroundWork work(nullptr, 1);
        // `started` signals that the first job is running; `release` holds it there until
        // dropQueued has been called.
        QSemaphore started;
        QSemaphore release;
        std::atomic<int> ran = 0;
        int delivered = 0;
        work.run<int>(
            [&] {
                started.release();
                release.acquire();
                return ++ran;
            },
            [&](int) { ++delivered; }, [](const QString &) {});
        for (int i = 0; i < 3; ++i)
            work.run<int>([&] { return ++ran; }, [&](int) { ++delivered; }, [](const QString &) {});
        started.acquire();
        // Called while the first job is blocked, so the three later jobs are still queued behind
        // it.
        work.dropQueued();
        release.release();
        work.waitForAll();
        // The running job finishes and hands its result back; the queued ones never run.
        QCOMPARE(ran.load(), 1);
        QCOMPARE(delivered, 1);
        QVERIFY(!work.isBusy());
    }

    void goneOwner_receivesNothing_andItsEndWaits()
    {
        auto work = std::make_unique<BackgroundWork>();
        std::atomic<bool> finished = false;
        bool delivered = false;
        work->run<int>(
            [&] {
                QThread::msleep(100);
                finished = true;
                return 1;
            },
            [&](int) { delivered = true; }, [&](const QString &) { delivered = true; });
        // Destroying the owner while the job is still sleeping must block until the job ends.
        work.reset();
        // The owner's end waited for the job, which then had no one to hand its result to.
        QVERIFY(finished);
        // Waiting 20 ms lets any queued delivery reach the event loop before checking that nothing
        // arrived.
        QTest::qWait(20);
        QVERIFY(!delivered);
    }
};

QTEST_MAIN(TstBackgroundWork)
#include "tst_background_work.moc"
