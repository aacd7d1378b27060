#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>

namespace velmora::backup {

// Hands pieces of a file from one thread to another, a few at a time, and their buffers back:
// a file is sealed or opened on one core while it is written or read on the other, in memory of
// a few pieces whatever its size. Either side may give up; the other then stops.
class PieceQueue final {
public:
    // Raised on the side that waits when the other one gave up.
    struct Cancelled { };

    explicit PieceQueue(int depth = 3) : m_depth(depth) { }

    // A buffer to fill: one handed back, or a new one while fewer than the depth exist.
    QByteArray takeEmpty();
    // Waits while the queue is full.
    void push(QByteArray piece);
    // No more pieces; with `error`, the receiver's pop() throws it.
    void finish(std::exception_ptr error = nullptr);

    // The next piece; nothing once finished. Rethrows the sender's error.
    std::optional<QByteArray> pop();
    void recycle(QByteArray buffer);
    // The receiver stops: the sender's waits raise Cancelled.
    void cancel();

private:
    const int m_depth;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_full;
    std::deque<QByteArray> m_empty;
    int m_buffers = 0;
    bool m_finished = false;
    bool m_cancelled = false;
    std::exception_ptr m_error;
};

} // namespace velmora::backup
