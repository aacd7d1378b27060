#pragma once

#include "models/flat_map.h"
#include "models/timestamp.h"
#include "velmora_export.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace velmora {

class Clock;
struct SheetSummary;

// One scored item: score 0 (not scored) or 1 to 5, priority "", "A", "M" or "B", notes.
struct AssessmentEntry {
    int score = 0;
    QString priority;
    QString notes;
    friend bool operator==(const AssessmentEntry &, const AssessmentEntry &) = default;
};

// Keys sort by UTF-16 code units, as QString compares.
using FieldMap = FlatMap<QString, QString>;
using CheckMap = FlatMap<QString, bool>;
using AssessmentMap = FlatMap<QString, AssessmentEntry>;

// One assessment sheet of one athlete at one date: a plain value. The repository loads and
// saves it whole; the editor's session changes it.
class VELMORA_EXPORT AthleteSheet {
public:
    struct Init {
        QString id;
        Timestamp createdAt;
        Timestamp updatedAt;
        FieldMap fields;
        CheckMap checks;
        AssessmentMap assessments;
        std::optional<QByteArray> photoBytes;
        QString authorFirstName;
        QString authorLastName;
        bool isImported = false;
    };

    // Adds a default entry for every catalogue item the given assessments lack.
    explicit AthleteSheet(Init init);

    // A sheet created now with only its sheet date set: today's.
    static AthleteSheet createEmpty(const Clock &clock);
    // A new sheet of the same athlete, created now: identity and photo carried over.
    static AthleteSheet newForAthlete(const Clock &clock, const AthleteSheet &source);
    // The same, continuing from `latest`: also its sports profile, equipment and ticks; never
    // its scores, priorities, notes or development plan.
    static AthleteSheet continuedFrom(const Clock &clock, const AthleteSheet &latest);

    const QString &id() const { return m_id; }
    // Only for a new sheet whose id turned out to be taken.
    void setId(const QString &id) { m_id = id; }
    const Timestamp &createdAt() const { return m_createdAt; }
    const Timestamp &updatedAt() const { return m_updatedAt; }
    void setUpdatedAt(const Timestamp &t) { m_updatedAt = t; }

    const FieldMap &fields() const { return m_fields; }
    const CheckMap &checks() const { return m_checks; }
    const AssessmentMap &assessments() const { return m_assessments; }

    const std::optional<QByteArray> &photoBytes() const { return m_photoBytes; }
    void setPhotoBytes(std::optional<QByteArray> bytes) { m_photoBytes = std::move(bytes); }

    const QString &authorFirstName() const { return m_authorFirstName; }
    const QString &authorLastName() const { return m_authorLastName; }
    void setAuthor(const QString &firstName, const QString &lastName);
    bool isImported() const { return m_isImported; }
    void setImported(bool imported) { m_isImported = imported; }

    // Field text, "" when missing.
    QString field(const QString &key) const { return m_fields.value(key); }
    // Whether the option is ticked; false when missing.
    bool isChecked(const QString &key) const { return m_checks.value(key, false); }
    // The entry of an item; a default one when missing.
    AssessmentEntry entry(const QString &itemId) const { return m_assessments.value(itemId); }

    // Store the value and stamp the update time.
    void setField(const QString &key, const QString &value, const Clock &clock);
    void setCheck(const QString &key, bool value, const Clock &clock);
    void setEntry(const QString &itemId, const AssessmentEntry &entry, const Clock &clock);
    // Moves the update time to now.
    void touch(const Clock &clock);

    // See sheet_identity.h.
    QString displayName() const;
    QString athleteKey() const;
    QDateTime sheetDate() const;
    QString authorName() const;
    // See identity::sheetDescription.
    QString description() const;

    // The sheet as the home screen lists it.
    SheetSummary summary() const;

    friend bool operator==(const AthleteSheet &, const AthleteSheet &) = default;

private:
    QString m_id;
    Timestamp m_createdAt;
    Timestamp m_updatedAt;
    FieldMap m_fields;
    CheckMap m_checks;
    AssessmentMap m_assessments;
    std::optional<QByteArray> m_photoBytes;
    QString m_authorFirstName;
    QString m_authorLastName;
    bool m_isImported = false;
};

} // namespace velmora
