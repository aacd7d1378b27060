#pragma once

#include "models/athlete_sheet.h"
#include "models/clock.h"
#include "velmora_export.h"

#include <QObject>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

// The sheet being edited, whole. Every change goes into the sheet at once, stamps its
// update time and is announced; the sheet is stored 450 ms after the last change, at once
// on save(), and by flush() when the editor closes or the application quits. A failed save
// keeps the edits here and is tried again by itself, 2, 5 and 10 s after the failures of a
// run and every 30 s after that, until one succeeds; a change or a flush tries at once.
class VELMORA_EXPORT SheetSession final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds saveDelay { 450 };
    // The waits before each new attempt after a failed save; the last one repeats.
    static constexpr std::array<std::chrono::milliseconds, 4> retryDelays { std::chrono::seconds(2),
        std::chrono::seconds(5), std::chrono::seconds(10), std::chrono::seconds(30) };

    SheetSession(AthleteSheet sheet, const Clock &clock, QObject *parent = nullptr);
    ~SheetSession() override;

    const AthleteSheet &sheet() const { return m_sheet; }
    // Whether the sheet holds changes the database does not have yet.
    bool isModified() const { return m_revision != m_storedRevision; }
    // The cause of the current run of failed saves; nothing once a save succeeds.
    const std::optional<QString> &saveFailure() const { return m_saveFailure; }

    void setField(const QString &key, const QString &text);
    void setCheck(const QString &key, bool value);
    // `change` edits the entry of the item: its score, priority or notes.
    void changeEntry(const QString &itemId, const std::function<void(AssessmentEntry &)> &change);
    void setPhoto(std::optional<QByteArray> bytes);

    // Stores the sheet now. A pending delayed save stays pending.
    bool save();
    // Cancels the delayed save and stores the sheet if it has unsaved changes. True when
    // the database then holds every change.
    bool flush();
    // The coach chose to lose the edits that could not be stored: nothing more is tried.
    void abandonEdits();

Q_SIGNALS:
    void fieldChanged(const QString &key);
    void checkChanged(const QString &key);
    void entryChanged(const QString &itemId);
    void photoChanged();
    // After any change above.
    void changed();
    void modifiedChanged(bool modified);
    void saved();
    // The first failure after a success (or since the session began): one message per
    // run of failures.
    void saveFailed(const QString &message);

private:
    void afterChange();
    void retryLater();

    AthleteSheet m_sheet;
    const Clock &m_clock;
    std::unique_ptr<Clock::Timer> m_timer;
    quint64 m_revision = 0;
    quint64 m_storedRevision = 0;
    std::optional<QString> m_saveFailure;
    // Failed saves since the last one that succeeded.
    int m_failedSaves = 0;
};

} // namespace velmora
