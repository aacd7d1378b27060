#include "models/clock.h"

#include <QTimer>

namespace velmora {

namespace {

class QtTimer final : public Clock::Timer {
public:
    QtTimer(std::chrono::milliseconds delay, std::function<void()> callback)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        // The callback may start the next timer in place of this one, which then goes while the
        // callback runs: it lives in the connection, which Qt keeps alive until the call ends.
        QObject::connect(&m_timer, &QTimer::timeout, [callback = std::move(callback)] { callback(); });
        m_timer.start(delay);
    }

private:
    QTimer m_timer;
};

} // namespace

Clock::Timer::~Timer() = default;

Clock::~Clock() = default;

qint64 SystemClock::microsecondsSinceEpoch() const
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(since).count();
}

std::unique_ptr<Clock::Timer> SystemClock::startTimer(
    std::chrono::milliseconds delay, std::function<void()> callback) const
{
    return std::make_unique<QtTimer>(delay, std::move(callback));
}

} // namespace velmora
