#pragma once

#include "velmora_export.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

namespace velmora {

// The one way the application runs work off the user-interface thread: jobs on a pool of
// threads of this object's own, each result, or the message of what the job threw, handed
// back on this object's thread. Nothing is handed to a receiver that is gone by then.
class VELMORA_EXPORT BackgroundWork final : public QObject {
    Q_OBJECT
public:
    // At most `threads` jobs at once; the rest wait their turn.
    explicit BackgroundWork(QObject *parent = nullptr, int threads = QThread::idealThreadCount());
    // Waits for the jobs still queued or running: a closing application must not cut an
    // import short. Their results are not handed back.
    ~BackgroundWork() override;

    template<typename Result>
    void run(std::function<Result()> work, std::function<void(Result)> done, std::function<void(QString)> failed)
    {
        start([work = std::move(work), done = std::move(done),
                  failed = std::move(failed)]() mutable -> std::function<void()> {
            try {
                auto result = std::make_shared<Result>(work());
                return [done, result] {
                    done(std::move(*result));
                };
            } catch (const std::exception &error) {
                return [failed, message = messageOf(error)] {
                    failed(message);
                };
            } catch (...) {
                return [failed, message = unknownFailure()] {
                    failed(message);
                };
            }
        });
    }

    bool isBusy() const { return m_pending > 0; }
    // For an owner that goes while jobs it no longer needs still run (a picture being decoded
    // for an editor that closes): the jobs finish on their own without keeping the owner's
    // thread waiting, and this object then deletes itself. The application waits for them as
    // it ends. What they hand back goes to receivers the caller checks are still there.
    void release();
    // Blocks until every job has ended and its result was handed back.
    void waitForAll();
    // Jobs that have not started yet are skipped, and hand nothing back; running ones go on.
    void dropQueued();

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    void start(std::function<std::function<void()>()> job);
    void delivered();
    static QString messageOf(const std::exception &error);
    static QString unknownFailure();

    QThreadPool m_pool;
    // Jobs started and not yet handed back; read on this object's thread only.
    int m_pending = 0;
    // Raised by dropQueued; a job queued under an older value is skipped.
    std::shared_ptr<std::atomic<int>> m_generation = std::make_shared<std::atomic<int>>(0);
};

} // namespace velmora
