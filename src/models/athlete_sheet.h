#pragma once

#include "models/flat_map.h"
#include "models/packed_sheet.h"
#include "models/timestamp.h"
#include "velmora_export.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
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

// The maps and photo of a sheet. A sheet read from the database holds them packed as read
// and decodes them on first use: the home screen loads every sheet but reads only a few
// fields of most. Decoding on const access is thread-safe, as const access is expected to be.
class VELMORA_EXPORT SheetChildren {
public:
    struct Maps {
        FieldMap fields;
        CheckMap checks;
        AssessmentMap assessments;
        friend bool operator==(const Maps &, const Maps &) = default;
    };

    SheetChildren() = default;
    SheetChildren(Maps maps, std::optional<QByteArray> photo);
    explicit SheetChildren(std::shared_ptr<const PackedSheet> packed);
    SheetChildren(const SheetChildren &other);
    SheetChildren &operator=(const SheetChildren &other);
    SheetChildren(SheetChildren &&other) noexcept;
    SheetChildren &operator=(SheetChildren &&other) noexcept;
    ~SheetChildren();

    const Maps &maps() const;
    Maps &maps();
    const std::optional<QByteArray> &photo() const;
    void setPhoto(std::optional<QByteArray> photo);

    // One field or check without decoding the others.
    QString field(const QString &key) const;
    bool check(const QString &key) const;

    friend bool operator==(const SheetChildren &a, const SheetChildren &b)
    {
        return a.maps() == b.maps() && a.photo() == b.photo();
    }

private:
    enum Part : quint8 { MapsPart = 1, PhotoPart = 2, AllParts = 3 };
    bool has(Part part) const { return (m_decoded.load(std::memory_order_acquire) & part) != 0; }
    void decode(Part part) const;
    void assign(const SheetChildren &other);

    mutable std::atomic<quint8> m_decoded = AllParts;
    mutable Maps m_maps;
    mutable std::optional<QByteArray> m_photo;
    // Kept until every part is decoded; shares the memory of the whole load.
    std::shared_ptr<const PackedSheet> m_packed;
};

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
    // A sheet whose maps and photo are decoded from `children` when first used (default
    // entries included); those members of `header` must be empty.
    AthleteSheet(Init header, std::shared_ptr<const PackedSheet> children);

    const QString &id() const { return m_id; }
    const Timestamp &createdAt() const { return m_createdAt; }
    const Timestamp &updatedAt() const { return m_updatedAt; }
    void setUpdatedAt(const Timestamp &t) { m_updatedAt = t; }

    const FieldMap &fields() const { return m_children.maps().fields; }
    FieldMap &fields() { return m_children.maps().fields; }
    const CheckMap &checks() const { return m_children.maps().checks; }
    CheckMap &checks() { return m_children.maps().checks; }
    const AssessmentMap &assessments() const { return m_children.maps().assessments; }
    AssessmentMap &assessments() { return m_children.maps().assessments; }

    const std::optional<QByteArray> &photoBytes() const { return m_children.photo(); }
    void setPhotoBytes(std::optional<QByteArray> bytes) { m_children.setPhoto(std::move(bytes)); }

    const QString &authorFirstName() const { return m_authorFirstName; }
    const QString &authorLastName() const { return m_authorLastName; }
    void setAuthor(const QString &firstName, const QString &lastName);
    bool isImported() const { return m_isImported; }
    void setImported(bool imported) { m_isImported = imported; }

    // Field text, "" when missing.
    QString f(const QString &key) const { return m_children.field(key); }
    // Check value, false when missing.
    bool c(const QString &key) const { return m_children.check(key); }
    // The entry of an item, created (and kept) when missing.
    AssessmentEntry &a(const QString &itemId) { return assessments()[itemId]; }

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
    SheetChildren m_children;
    QString m_authorFirstName;
    QString m_authorLastName;
    bool m_isImported = false;
};

} // namespace velmora
