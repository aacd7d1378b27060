/*
 * A test clock whose time moves only through set and advance. startTimer records each callback
 * with an absolute due time in microseconds under an increasing id in a shared map. It returns a
 * FakeTimer handle whose destruction removes that entry. advance fires the due entries one by one
 * in time order.
 */
#include "support/fake_clock.h"

#include <algorithm>

namespace velmora::testing {

class FakeClock::FakeTimer final : public Clock::Timer {
public:
    FakeTimer(const FakeClock &clock, quint64 id) : m_clock(clock), m_id(id) { }
    // Erasing an id that has already fired finds nothing and does nothing.
    ~FakeTimer() override { m_clock.m_timers.erase(m_id); }

private:
    const FakeClock &m_clock;
    quint64 m_id;
};

FakeClock::~FakeClock() = default;

std::unique_ptr<Clock::Timer> FakeClock::startTimer(
    std::chrono::milliseconds delay, std::function<void()> callback) const
{
    const quint64 id = m_nextId++;
    // The delay is converted from milliseconds to microseconds. For example, 250 ms at now 1000 is
    // due at 251000.
    m_timers.emplace(id, Pending { m_now + qint64(delay.count()) * 1000, std::move(callback) });
    return std::make_unique<FakeTimer>(*this, id);
}

void FakeClock::advance(std::chrono::microseconds by)
{
    const qint64 end = m_now + by.count();
    for (;;) {
        // The earliest due timer; among equal times the one started first.
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            // The strict < keeps the first match among equal due times. The map iterates in id
            // order, which is the order the timers were started.
            if (it->second.due <= end && (next == m_timers.end() || it->second.due < next->second.due))
                next = it;
        }
        if (next == m_timers.end())
            break;
        // max keeps time from moving backwards when the clock was set past a timer's due time.
        m_now = std::max(m_now, next->second.due);
        // The callback is moved out and its entry erased before it runs. That way it can start or
        // drop timers, and the next pass rescans the map for them.
        const std::function<void()> callback = std::move(next->second.callback);
        m_timers.erase(next);
        callback();
    }
    // Time ends exactly at the target even when no timer fell due.
    m_now = end;
}

} // namespace velmora::testing
