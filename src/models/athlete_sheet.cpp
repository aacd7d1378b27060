#include "models/athlete_sheet.h"

#include "data/assessment_definitions.h"

namespace velmora {

using namespace Qt::StringLiterals;

AthleteSheet::AthleteSheet(Init init) :
    m_id(std::move(init.id)),
    m_createdAt(init.createdAt),
    m_updatedAt(init.updatedAt),
    m_fields(std::move(init.fields)),
    m_checks(std::move(init.checks)),
    m_assessments(std::move(init.assessments)),
    m_photoBytes(std::move(init.photoBytes)),
    m_authorFirstName(std::move(init.authorFirstName)),
    m_authorLastName(std::move(init.authorLastName)),
    m_isImported(init.isImported)
{
    for (const auto &definition : allDefinitions()) {
        if (!m_assessments.contains(definition.id))
            m_assessments.insert(definition.id, AssessmentEntry {});
    }
}

void AthleteSheet::setAuthor(const QString &firstName, const QString &lastName)
{
    m_authorFirstName = firstName;
    m_authorLastName = lastName;
}

void AthleteSheet::setField(const QString &key, const QString &value)
{
    m_fields.insert(key, value);
    touch();
}

void AthleteSheet::setCheck(const QString &key, bool value)
{
    m_checks.insert(key, value);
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
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        fields[text(it.key())] = text(it.value());
    ordered_json checks = ordered_json::object();
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it)
        checks[text(it.key())] = it.value();
    ordered_json assessments = ordered_json::object();
    for (auto it = m_assessments.cbegin(); it != m_assessments.cend(); ++it) {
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
    json["photo"] = m_photoBytes ? ordered_json(m_photoBytes->toBase64().toStdString()) : ordered_json(nullptr);
    json["authorFirstName"] = text(m_authorFirstName);
    json["authorLastName"] = text(m_authorLastName);
    json["isImported"] = m_isImported;
    return json;
}

} // namespace velmora
