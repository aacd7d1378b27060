#pragma once

#include "models/clock.h"

#include <map>

namespace velmora::testing {

// A clock that stands still until the test moves it. Its timers fire, in order, as the
// test advances past their time.
class FakeClock final : public Clock {
public:
    explicit FakeClock(qint64 microsecondsSinceEpoch = 1'736'245'800'000'000LL) : m_now(microsecondsSinceEpoch) { }
    ~FakeClock() override;

    qint64 microsecondsSinceEpoch() const override { return m_now; }
    std::unique_ptr<Timer> startTimer(std::chrono::milliseconds delay, std::function<void()> callback) const override;

    void set(qint64 microsecondsSinceEpoch) { m_now = microsecondsSinceEpoch; }
    // Moves time on, firing every timer that falls due on the way at its own time.
    void advance(std::chrono::microseconds by);
    // Timers started and neither fired nor dropped.
    int pendingTimers() const { return int(m_timers.size()); }

private:
    class FakeTimer;
    struct Pending {
        qint64 due;
        std::function<void()> callback;
    };

    qint64 m_now;
    mutable quint64 m_nextId = 0;
    mutable std::map<quint64, Pending> m_timers;
};

} // namespace velmora::testing
