#pragma once

#include "models/flat_map.h"
#include "models/timestamp.h"
#include "velmora_export.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora {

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

// One assessment sheet of one athlete at one date. A plain record: the repository loads
// and saves it whole, the editor changes it in place.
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

    const QString &id() const { return m_id; }
    const Timestamp &createdAt() const { return m_createdAt; }
    const Timestamp &updatedAt() const { return m_updatedAt; }
    void setUpdatedAt(const Timestamp &t) { m_updatedAt = t; }

    const FieldMap &fields() const { return m_fields; }
    FieldMap &fields() { return m_fields; }
    const CheckMap &checks() const { return m_checks; }
    CheckMap &checks() { return m_checks; }
    const AssessmentMap &assessments() const { return m_assessments; }
    AssessmentMap &assessments() { return m_assessments; }

    const std::optional<QByteArray> &photoBytes() const { return m_photoBytes; }
    void setPhotoBytes(std::optional<QByteArray> bytes) { m_photoBytes = std::move(bytes); }

    const QString &authorFirstName() const { return m_authorFirstName; }
    const QString &authorLastName() const { return m_authorLastName; }
    void setAuthor(const QString &firstName, const QString &lastName);
    bool isImported() const { return m_isImported; }
    void setImported(bool imported) { m_isImported = imported; }

    // Field text, "" when missing.
    QString f(const QString &key) const { return m_fields.value(key); }
    // Check value, false when missing.
    bool c(const QString &key) const { return m_checks.value(key, false); }
    // The entry of an item, created (and kept) when missing.
    AssessmentEntry &a(const QString &itemId) { return m_assessments[itemId]; }

    void setField(const QString &key, const QString &value);
    void setCheck(const QString &key, bool value);
    void touch();

    // "Cognome Nome", or "Nuovo atleta" when both are blank.
    QString displayName() const;
    // Groups the sheets of one athlete: "cognome|nome", "id:…" or "sheet:…".
    QString athleteKey() const;
    // The date under "dataScheda", or the creation time when it is not an ISO date.
    QDateTime sheetDate() const;
    // "Cognome Nome" of the technician who wrote the sheet; "" when unknown.
    QString authorName() const;

    // A new sheet of the same athlete, created at `now`: identity and photo carried over.
    static AthleteSheet newForAthlete(const Timestamp &now, const AthleteSheet &source);

    // The record as JSON, members in declaration order.
    nlohmann::ordered_json toJson() const;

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
