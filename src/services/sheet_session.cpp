/*
 * Holds one athlete sheet while it is edited and decides when it reaches the database. Each setter
 * writes into the sheet with the clock's time, emits its own signal, then runs afterChange(),
 * which bumps a revision counter and restarts the delayed save. The sheet counts as modified while
 * that revision differs from the last one stored. A failed save keeps the edits and schedules its
 * own retry through retryLater(), so a timer is either a pending save or a pending retry, never
 * both.
 */
#include "services/sheet_session.h"

#include "models/error.h"
#include "repositories/athlete_repository.h"

namespace velmora {

SheetSession::SheetSession(AthleteSheet sheet, const Clock &clock, QObject *parent) :
    QObject(parent), m_sheet(std::move(sheet)), m_clock(clock)
{
}

SheetSession::~SheetSession() = default;

void SheetSession::setField(const QString &key, const QString &text)
{
    m_sheet.setField(key, text, m_clock);
    Q_EMIT fieldChanged(key);
    afterChange();
}

void SheetSession::setCheck(const QString &key, bool value)
{
    m_sheet.setCheck(key, value, m_clock);
    Q_EMIT checkChanged(key);
    afterChange();
}

void SheetSession::changeEntry(const QString &itemId, const std::function<void(AssessmentEntry &)> &change)
{
    AssessmentEntry entry = m_sheet.entry(itemId);
    change(entry);
    m_sheet.setEntry(itemId, entry, m_clock);
    Q_EMIT entryChanged(itemId);
    afterChange();
}

void SheetSession::setPhoto(std::optional<QByteArray> bytes)
{
    m_sheet.setPhotoBytes(std::move(bytes));
    m_sheet.touch(m_clock);
    Q_EMIT photoChanged();
    afterChange();
}

void SheetSession::afterChange()
{
    const bool wasModified = isModified();
    // Each change gets a new revision, so any later save knows exactly which changes it covered.
    ++m_revision;
    Q_EMIT changed();
    // Read before the increment, so modifiedChanged(true) fires only on the step from saved to
    // unsaved.
    if (!wasModified)
        Q_EMIT modifiedChanged(true);
    // A burst of edits gives one save, after the last.
    m_timer = m_clock.startTimer(saveDelay, [this] { save(); });
}

bool SheetSession::save()
{
    // Taken before writing, so the stored mark records what was actually written.
    const quint64 revision = m_revision;
    try {
        AthleteRepository().save(m_sheet);
    } catch (const std::exception &error) {
        ++m_failedSaves;
        // Only the first failure of a run sets the message and signals; later failures just count.
        if (!m_saveFailure) {
            m_saveFailure = windowMessage(error);
            Q_EMIT saveFailed(*m_saveFailure);
        }
        retryLater();
        return false;
    }
    m_failedSaves = 0;
    m_saveFailure.reset();
    // Read before m_storedRevision moves, so modifiedChanged(false) fires only when unsaved
    // changes become saved.
    const bool wasModified = isModified();
    m_storedRevision = revision;
    Q_EMIT saved();
    if (wasModified)
        Q_EMIT modifiedChanged(false);
    return true;
}

bool SheetSession::flush()
{
    m_timer.reset();
    // With nothing unsaved this returns true without writing; a failed save here still schedules
    // its retry.
    return !isModified() || save();
}

void SheetSession::abandonEdits()
{
    m_timer.reset();
    m_failedSaves = 0;
    m_saveFailure.reset();
    if (isModified()) {
        // The edits stay in m_sheet but are no longer counted as unsaved.
        m_storedRevision = m_revision;
        Q_EMIT modifiedChanged(false);
    }
}

void SheetSession::retryLater()
{
    // The coach need not know that Ctrl+S exists: once the disk has room again or the lock
    // is gone, the edits are stored without another keystroke.
    const auto step = std::min<std::size_t>(std::size_t(m_failedSaves) - 1, retryDelays.size() - 1);
    // m_failedSaves is at least 1 here, since save() counted the failure first: the first failure
    // waits 2 s, the fourth and every later one 30 s.
    m_timer = m_clock.startTimer(retryDelays[step], [this] {
        // A flush may already have stored the sheet, so the retry writes only while there are
        // unsaved changes.
        if (isModified())
            save();
    });
}

} // namespace velmora
