#pragma once

#include "models/timestamp.h"
#include "velmora_export.h"

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>

namespace velmora {

// Where time comes from: the system clock in the application, a settable one in tests.
// Stamps, new identifiers and the autosave's delay all read it.
class VELMORA_EXPORT Clock {
public:
    // A pending callback; dropping it cancels the callback.
    class Timer {
    public:
        virtual ~Timer();
    };

    virtual ~Clock();

    // The current instant in microseconds since the Unix epoch, UTC.
    virtual qint64 microsecondsSinceEpoch() const = 0;

    // Calls `callback` once, `delay` from now, on the calling thread's event loop (or
    // when a test's clock is advanced past it), unless the returned timer is gone first.
    [[nodiscard]] virtual std::unique_ptr<Timer> startTimer(
        std::chrono::milliseconds delay, std::function<void()> callback) const = 0;

    // The current local time.
    Timestamp now() const { return Timestamp::fromMicrosecondsSinceEpoch(microsecondsSinceEpoch()); }
};

// The operating system's clock, with QTimer for the callbacks.
class VELMORA_EXPORT SystemClock final : public Clock {
public:
    qint64 microsecondsSinceEpoch() const override;
    std::unique_ptr<Timer> startTimer(std::chrono::milliseconds delay, std::function<void()> callback) const override;
};

} // namespace velmora
