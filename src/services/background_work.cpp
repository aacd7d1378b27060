#include "services/background_work.h"

#include "models/error.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace velmora {

BackgroundWork::BackgroundWork(QObject *parent) : QObject(parent) { }

BackgroundWork::~BackgroundWork()
{
    for (QThread *thread : std::as_const(m_threads))
        thread->wait();
}

void BackgroundWork::start(std::function<std::function<void()>()> job)
{
    const bool wasBusy = isBusy();
    QPointer<BackgroundWork> self(this);
    QThread *thread = QThread::create([this, self, job = std::move(job)] {
        std::function<void()> deliver = job();
        QMetaObject::invokeMethod(
            this,
            [self, deliver = std::move(deliver)] {
                if (self)
                    deliver();
            },
            Qt::QueuedConnection);
    });
    m_threads.append(thread);
    connect(thread, &QThread::finished, this, [this, thread] {
        m_threads.removeOne(thread);
        thread->deleteLater();
        if (!isBusy())
            Q_EMIT busyChanged(false);
    });
    thread->start();
    if (!wasBusy)
        Q_EMIT busyChanged(true);
}

void BackgroundWork::waitForAll()
{
    while (isBusy()) {
        QThread *thread = m_threads.first();
        thread->wait();
        // Hands over the result and runs the clean-up queued by the thread's end.
        QCoreApplication::sendPostedEvents(this);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        if (m_threads.contains(thread)) {
            m_threads.removeOne(thread);
            thread->deleteLater();
        }
    }
}

QString BackgroundWork::messageOf(const std::exception &error)
{
    return errorMessage(error);
}

QString BackgroundWork::unknownFailure()
{
    return QStringLiteral("errore sconosciuto");
}

} // namespace velmora
