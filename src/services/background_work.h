#pragma once

#include "velmora_export.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

namespace velmora {

// Long work (an import, an export) on threads of its own, so that the window stays alive.
// Each result, or the message of what the work threw, is handed back on this object's
// thread; nothing is handed to a receiver that is gone by then.
class VELMORA_EXPORT BackgroundWork final : public QObject {
    Q_OBJECT
public:
    explicit BackgroundWork(QObject *parent = nullptr);
    // Waits for the work still running: a closing application must not cut an import short.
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

    bool isBusy() const { return !m_threads.isEmpty(); }
    // Blocks until every piece of work has ended and its result was handed back.
    void waitForAll();

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    void start(std::function<std::function<void()>()> job);
    static QString messageOf(const std::exception &error);
    static QString unknownFailure();

    QList<QThread *> m_threads;
};

} // namespace velmora
