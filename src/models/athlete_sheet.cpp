#include "models/athlete_sheet.h"

#include "data/assessment_definitions.h"

#include <algorithm>
#include <mutex>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

void addDefaultEntries(AssessmentMap &assessments)
{
    for (const auto &definition : allDefinitions()) {
        if (!assessments.contains(definition.id))
            assessments.insert(definition.id, AssessmentEntry {});
    }
}

// Decoding is rare and brief (one sheet opened), so one lock for all sheets is enough.
std::mutex &decodeMutex()
{
    static std::mutex mutex;
    return mutex;
}

template<typename Packed> auto findPacked(const PackedSheet &packed, std::span<const Packed> list, const QString &key)
{
    const auto keyOf = [](const Packed &entry) {
        if constexpr (std::is_same_v<Packed, PackedAssessment>)
            return entry.item;
        else
            return entry.key;
    };
    const auto it = std::lower_bound(list.begin(), list.end(), key,
        [&](const Packed &entry, const QString &k) { return packed.owner->text(keyOf(entry)) < k; });
    return it != list.end() && packed.owner->text(keyOf(*it)) == key ? it : list.end();
}

} // namespace

SheetChildren::SheetChildren(Maps maps, std::optional<QByteArray> photo) :
    m_maps(std::move(maps)), m_photo(std::move(photo))
{
}

SheetChildren::SheetChildren(std::shared_ptr<const PackedSheet> packed) : m_decoded(0), m_packed(std::move(packed)) { }

SheetChildren::SheetChildren(const SheetChildren &other)
{
    assign(other);
}

SheetChildren &SheetChildren::operator=(const SheetChildren &other)
{
    if (this != &other)
        assign(other);
    return *this;
}

SheetChildren::SheetChildren(SheetChildren &&other) noexcept :
    m_decoded(other.m_decoded.load(std::memory_order_relaxed)),
    m_maps(std::move(other.m_maps)),
    m_photo(std::move(other.m_photo)),
    m_packed(std::move(other.m_packed))
{
    other.m_decoded.store(AllParts, std::memory_order_relaxed);
}

SheetChildren &SheetChildren::operator=(SheetChildren &&other) noexcept
{
    if (this != &other) {
        m_decoded.store(other.m_decoded.load(std::memory_order_relaxed), std::memory_order_relaxed);
        m_maps = std::move(other.m_maps);
        m_photo = std::move(other.m_photo);
        m_packed = std::move(other.m_packed);
        other.m_decoded.store(AllParts, std::memory_order_relaxed);
    }
    return *this;
}

SheetChildren::~SheetChildren() = default;

void SheetChildren::assign(const SheetChildren &other)
{
    // The source may be decoding on another thread: read its parts under the same lock.
    std::unique_lock<std::mutex> lock;
    quint8 decoded = other.m_decoded.load(std::memory_order_acquire);
    if (decoded != AllParts) {
        lock = std::unique_lock(decodeMutex());
        decoded = other.m_decoded.load(std::memory_order_relaxed);
    }
    m_maps = (decoded & MapsPart) ? other.m_maps : Maps {};
    m_photo = (decoded & PhotoPart) ? other.m_photo : std::nullopt;
    m_packed = decoded == AllParts ? nullptr : other.m_packed;
    m_decoded.store(decoded, std::memory_order_relaxed);
}

void SheetChildren::decode(Part part) const
{
    std::lock_guard lock(decodeMutex());
    const quint8 decoded = m_decoded.load(std::memory_order_relaxed);
    if (decoded & part)
        return;
    const PackedSheet &packed = *m_packed;
    const PackedSheets &owner = *packed.owner;
    if (part == MapsPart) {
        Maps maps;
        maps.fields.reserve(qsizetype(packed.fields.size()));
        for (const auto &field : packed.fields)
            maps.fields.insert(maps.fields.cend(), owner.text(field.key), field.value.toString());
        maps.checks.reserve(qsizetype(packed.checks.size()));
        for (const auto &check : packed.checks)
            maps.checks.insert(maps.checks.cend(), owner.text(check.key), check.value);
        maps.assessments.reserve(qsizetype(packed.assessments.size()));
        for (const auto &entry : packed.assessments) {
            maps.assessments.insert(maps.assessments.cend(), owner.text(entry.item),
                AssessmentEntry { entry.score, owner.text(entry.priority), entry.notes.toString() });
        }
        addDefaultEntries(maps.assessments);
        m_maps = std::move(maps);
    } else {
        m_photo = packed.photo ? std::optional(QByteArray(packed.photo->data(), qsizetype(packed.photo->size())))
                               : std::nullopt;
    }
    m_decoded.store(decoded | part, std::memory_order_release);
}

const SheetChildren::Maps &SheetChildren::maps() const
{
    if (!has(MapsPart))
        decode(MapsPart);
    return m_maps;
}

SheetChildren::Maps &SheetChildren::maps()
{
    if (!has(MapsPart))
        decode(MapsPart);
    return m_maps;
}

const std::optional<QByteArray> &SheetChildren::photo() const
{
    if (!has(PhotoPart))
        decode(PhotoPart);
    return m_photo;
}

void SheetChildren::setPhoto(std::optional<QByteArray> photo)
{
    m_photo = std::move(photo);
    m_decoded.fetch_or(PhotoPart, std::memory_order_release);
}

QString SheetChildren::field(const QString &key) const
{
    if (has(MapsPart))
        return m_maps.fields.value(key);
    const auto it = findPacked(*m_packed, m_packed->fields, key);
    return it == m_packed->fields.end() ? QString() : it->value.toString();
}

bool SheetChildren::check(const QString &key) const
{
    if (has(MapsPart))
        return m_maps.checks.value(key, false);
    const auto it = findPacked(*m_packed, m_packed->checks, key);
    return it != m_packed->checks.end() && it->value;
}

AthleteSheet::AthleteSheet(Init init) :
    m_id(std::move(init.id)),
    m_createdAt(init.createdAt),
    m_updatedAt(init.updatedAt),
    m_children(SheetChildren::Maps { std::move(init.fields), std::move(init.checks), std::move(init.assessments) },
        std::move(init.photoBytes)),
    m_authorFirstName(std::move(init.authorFirstName)),
    m_authorLastName(std::move(init.authorLastName)),
    m_isImported(init.isImported)
{
    addDefaultEntries(m_children.maps().assessments);
}

AthleteSheet::AthleteSheet(Init header, std::shared_ptr<const PackedSheet> children) :
    m_id(std::move(header.id)),
    m_createdAt(header.createdAt),
    m_updatedAt(header.updatedAt),
    m_children(std::move(children)),
    m_authorFirstName(std::move(header.authorFirstName)),
    m_authorLastName(std::move(header.authorLastName)),
    m_isImported(header.isImported)
{
    Q_ASSERT(header.fields.isEmpty() && header.checks.isEmpty() && header.assessments.isEmpty() && !header.photoBytes);
}

void AthleteSheet::setAuthor(const QString &firstName, const QString &lastName)
{
    m_authorFirstName = firstName;
    m_authorLastName = lastName;
}

void AthleteSheet::setField(const QString &key, const QString &value)
{
    fields().insert(key, value);
    touch();
}

void AthleteSheet::setCheck(const QString &key, bool value)
{
    checks().insert(key, value);
    touch();
}

void AthleteSheet::touch()
{
    m_updatedAt = Timestamp::now();
}

QString AthleteSheet::displayName() const
{
    const QString name = (f(keys::cognome).trimmed() + u' ' + f(keys::nome).trimmed()).trimmed();
    return name.isEmpty() ? u"Nuovo atleta"_s : name;
}

QString AthleteSheet::athleteKey() const
{
    const QString surname = f(keys::cognome).trimmed().toLower();
    const QString name = f(keys::nome).trimmed().toLower();
    if (!surname.isEmpty() || !name.isEmpty())
        return surname + u'|' + name;
    const QString code = f(keys::idAtleta).trimmed().toLower();
    if (!code.isEmpty())
        return u"id:"_s + code;
    return u"sheet:"_s + m_id;
}

QDateTime AthleteSheet::sheetDate() const
{
    if (const auto parsed = Timestamp::parse(f(keys::dataScheda)))
        return parsed->dateTime();
    return m_createdAt.dateTime();
}

QString AthleteSheet::authorName() const
{
    return (m_authorLastName + u' ' + m_authorFirstName).trimmed();
}

AthleteSheet AthleteSheet::newForAthlete(const Timestamp &now, const AthleteSheet &source)
{
    FieldMap fields;
    for (const auto &key : athleteIdentityKeys())
        fields.insert(key, source.f(key));
    fields.insert(keys::dataScheda, sheetDateText(now.date()));
    return AthleteSheet(Init {
        .id = QString::number(now.microsecondsSinceEpoch()),
        .createdAt = now,
        .updatedAt = now,
        .fields = std::move(fields),
        .checks = {},
        .assessments = {},
        .photoBytes = source.photoBytes(),
        .authorFirstName = {},
        .authorLastName = {},
        .isImported = false,
    });
}

nlohmann::ordered_json AthleteSheet::toJson() const
{
    using nlohmann::ordered_json;
    const auto text = [](const QString &s) {
        return s.toStdString();
    };
    ordered_json fields = ordered_json::object();
    for (auto it = this->fields().cbegin(); it != this->fields().cend(); ++it)
        fields[text(it.key())] = text(it.value());
    ordered_json checks = ordered_json::object();
    for (auto it = this->checks().cbegin(); it != this->checks().cend(); ++it)
        checks[text(it.key())] = it.value();
    ordered_json assessments = ordered_json::object();
    for (auto it = this->assessments().cbegin(); it != this->assessments().cend(); ++it) {
        assessments[text(it.key())]
            = { { "score", it->score }, { "priority", text(it->priority) }, { "notes", text(it->notes) } };
    }
    ordered_json json = ordered_json::object();
    json["id"] = text(m_id);
    json["createdAt"] = text(m_createdAt.toString());
    json["updatedAt"] = text(m_updatedAt.toString());
    json["fields"] = std::move(fields);
    json["checks"] = std::move(checks);
    json["assessments"] = std::move(assessments);
    const auto &photo = photoBytes();
    json["photo"] = photo ? ordered_json(photo->toBase64().toStdString()) : ordered_json(nullptr);
    json["authorFirstName"] = text(m_authorFirstName);
    json["authorLastName"] = text(m_authorLastName);
    json["isImported"] = m_isImported;
    return json;
}

} // namespace velmora
