/*
 * Runs jobs on a private QThreadPool and posts each job's hand-over back to this object's thread
 * as a queued call. start() counts a job in m_pending, signalling busyChanged(true) on the first
 * one. The worker runs the job only if the shared generation still matches the value captured when
 * it was queued, then posts the hand-over, and delivered() counts it off, signalling
 * busyChanged(false) at zero. dropQueued() raises the generation. release() and waitForAll() both
 * build on that count.
 */
#include "services/background_work.h"

#include "models/error.h"

#include <QCoreApplication>
#include <QPointer>

namespace velmora {

BackgroundWork::BackgroundWork(QObject *parent, int threads) : QObject(parent)
{
    // At least one thread, so a caller passing idealThreadCount() - 1 on one core still gets work
    // done.
    m_pool.setMaxThreadCount(std::max(1, threads));
}

BackgroundWork::~BackgroundWork()
{
    m_pool.waitForDone();
}

void BackgroundWork::start(std::function<std::function<void()>()> job)
{
    if (m_pending++ == 0)
        Q_EMIT busyChanged(true);
    QPointer<BackgroundWork> self(this);
    // The generation is a shared_ptr captured by value, so the worker can read it even if this
    // object is gone. Example: a job queued at 0 after dropQueued() raised it to 1 skips job() and
    // leaves deliver empty.
    m_pool.start([this, self, generation = m_generation, queuedAt = m_generation->load(), job = std::move(job)] {
        std::function<void()> deliver;
        if (generation->load() == queuedAt)
            deliver = job();
        // Queued to this object: the event goes with it when it is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [self, deliver = std::move(deliver)] {
                // A skipped job still posts this call, with an empty deliver, so m_pending still
                // reaches zero.
                if (self && deliver)
                    deliver();
                // The result may have closed what owned this object.
                if (self)
                    self->delivered();
            },
            Qt::QueuedConnection);
    });
}

void BackgroundWork::delivered()
{
    if (--m_pending == 0)
        Q_EMIT busyChanged(false);
}

void BackgroundWork::release()
{
    dropQueued();
    // Moving it under the application keeps the former owner's destruction from deleting it, and
    // its pool, while jobs run.
    setParent(QCoreApplication::instance());
    if (!isBusy()) {
        deleteLater();
        return;
    }
    connect(this, &BackgroundWork::busyChanged, this, [this](bool busy) {
        if (!busy)
            deleteLater();
    });
}

void BackgroundWork::waitForAll()
{
    while (isBusy()) {
        // The count drops only when the posted hand-overs run, so they are flushed here and the
        // loop repeats for any jobs they started.
        m_pool.waitForDone();
        // Hands the results over, which may start further jobs.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

void BackgroundWork::dropQueued()
{
    ++*m_generation;
}

QString BackgroundWork::messageOf(const std::exception &error)
{
    return windowMessage(error);
}

QString BackgroundWork::unknownFailure()
{
    return QStringLiteral("errore sconosciuto");
}

} // namespace velmora
