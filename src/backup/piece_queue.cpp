/*
 * Passes pieces from a sender to a receiver through two mutex-guarded deques, filled pieces
 * forward and emptied buffers back, with one condition variable woken on every change. The sender
 * loops takeEmpty, fill, push and ends with finish; the receiver loops pop, use, recycle until pop
 * returns nothing. takeEmpty makes at most m_depth new buffers, so memory stays bounded by the
 * depth whatever the file's size.
 */
#include "backup/piece_queue.h"

namespace velmora::backup {

QByteArray PieceQueue::takeEmpty()
{
    std::unique_lock lock(m_mutex);
    // With depth 3, a fourth call blocks until the receiver recycles a buffer or someone cancels.
    m_changed.wait(lock, [this] { return m_cancelled || !m_empty.empty() || m_buffers < m_depth; });
    if (m_cancelled)
        throw Cancelled();
    if (m_empty.empty()) {
        ++m_buffers;
        // The new buffer is empty and the caller sizes it; m_buffers already counts it.
        return QByteArray();
    }
    QByteArray buffer = std::move(m_empty.front());
    m_empty.pop_front();
    return buffer;
}

void PieceQueue::push(QByteArray piece)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_cancelled || int(m_full.size()) < m_depth; });
    if (m_cancelled)
        throw Cancelled();
    m_full.push_back(std::move(piece));
    m_changed.notify_all();
}

void PieceQueue::finish(std::exception_ptr error)
{
    const std::lock_guard lock(m_mutex);
    m_finished = true;
    m_error = std::move(error);
    m_changed.notify_all();
}

std::optional<QByteArray> PieceQueue::pop()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_full.empty() || m_finished; });
    // What was sent before a failure is of no use: the failure comes first.
    if (m_error)
        std::rethrow_exception(m_error);
    if (m_full.empty())
        return std::nullopt;
    QByteArray piece = std::move(m_full.front());
    m_full.pop_front();
    // Wakes a sender blocked in push on a full queue.
    m_changed.notify_all();
    return piece;
}

void PieceQueue::recycle(QByteArray buffer)
{
    const std::lock_guard lock(m_mutex);
    m_empty.push_back(std::move(buffer));
    m_changed.notify_all();
}

void PieceQueue::cancel()
{
    const std::lock_guard lock(m_mutex);
    m_cancelled = true;
    m_changed.notify_all();
}

} // namespace velmora::backup
