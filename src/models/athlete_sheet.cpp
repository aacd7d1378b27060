/*
 * Holds one athlete's sheet: its fields, checks, assessments, photo and author, with creation and
 * update times. Every sheet is built from an Init, and the constructor adds a default entry for
 * each assessment definition the sheet lacks. createEmpty, newForAthlete and continuedFrom stamp a
 * new id and times from one clock reading, and each carries more of an earlier sheet than the one
 * before. setField, setCheck and setEntry move updatedAt to the clock's time, while setAuthor
 * leaves it unchanged. Names, keys and dates shown for the sheet are computed by the identity
 * helpers from the stored fields.
 */
#include "models/athlete_sheet.h"

#include "data/assessment_definitions.h"
#include "models/clock.h"
#include "models/sheet_identity.h"
#include "models/sheet_summary.h"

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

void addDefaultEntries(AssessmentMap &assessments)
{
    // Entries already present, stored ones included, are kept; only definitions without an entry
    // get a default.
    for (const auto &definition : allDefinitions()) {
        if (!assessments.contains(definition.id))
            assessments.insert(definition.id, AssessmentEntry {});
    }
}

// A sheet's id is the instant of its creation in microseconds, read in UTC: local wall
// times repeat when daylight saving ends, instants never do.
AthleteSheet::Init createdNow(const Clock &clock)
{
    // The clock is read once, so the id and both timestamps name the same instant: a reading of
    // 1234567 microseconds gives id "1234567".
    const qint64 micros = clock.microsecondsSinceEpoch();
    const Timestamp now = Timestamp::fromMicrosecondsSinceEpoch(micros);
    AthleteSheet::Init init;
    init.id = QString::number(micros);
    init.createdAt = now;
    init.updatedAt = now;
    return init;
}

} // namespace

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
    addDefaultEntries(m_assessments);
}

AthleteSheet AthleteSheet::createEmpty(const Clock &clock)
{
    Init init = createdNow(clock);
    init.fields.insert(keys::dataScheda, sheetDateText(init.createdAt.date()));
    return AthleteSheet(std::move(init));
}

AthleteSheet AthleteSheet::newForAthlete(const Clock &clock, const AthleteSheet &source)
{
    Init init = createdNow(clock);
    // Only the identity fields and the photo pass to the new sheet; checks, assessments, author
    // and the imported flag are not copied.
    for (const auto &key : athleteIdentityKeys())
        init.fields.insert(key, source.field(key));
    init.fields.insert(keys::dataScheda, sheetDateText(init.createdAt.date()));
    init.photoBytes = source.photoBytes();
    return AthleteSheet(std::move(init));
}

AthleteSheet AthleteSheet::continuedFrom(const Clock &clock, const AthleteSheet &latest)
{
    AthleteSheet sheet = newForAthlete(clock, latest);
    // These inserts bypass setField, so the continued sheet's updatedAt stays at its creation
    // time. Fields and checks absent from latest stay absent, and assessments start from their
    // defaults.
    for (const QList<FieldLabel> *carried : { &sportsProfileFields(), &equipmentItems() }) {
        for (const FieldLabel &field : *carried) {
            if (latest.m_fields.contains(field.key))
                sheet.m_fields.insert(field.key, latest.m_fields.value(field.key));
        }
    }
    for (const QString &key : allCheckKeys()) {
        if (latest.m_checks.contains(key))
            sheet.m_checks.insert(key, latest.m_checks.value(key));
    }
    return sheet;
}

void AthleteSheet::setAuthor(const QString &firstName, const QString &lastName)
{
    m_authorFirstName = firstName;
    m_authorLastName = lastName;
}

void AthleteSheet::setField(const QString &key, const QString &value, const Clock &clock)
{
    m_fields.insert(key, value);
    touch(clock);
}

void AthleteSheet::setCheck(const QString &key, bool value, const Clock &clock)
{
    m_checks.insert(key, value);
    touch(clock);
}

void AthleteSheet::setEntry(const QString &itemId, const AssessmentEntry &entry, const Clock &clock)
{
    m_assessments.insert(itemId, entry);
    touch(clock);
}

void AthleteSheet::touch(const Clock &clock)
{
    m_updatedAt = clock.now();
}

QString AthleteSheet::displayName() const
{
    return identity::displayName(field(keys::cognome), field(keys::nome));
}

QString AthleteSheet::athleteKey() const
{
    return identity::athleteKey(field(keys::cognome), field(keys::nome), field(keys::idAtleta), m_id);
}

QDateTime AthleteSheet::sheetDate() const
{
    return identity::sheetDate(field(keys::dataScheda), m_createdAt);
}

QString AthleteSheet::description() const
{
    return identity::sheetDescription(field(keys::cognome), field(keys::nome), field(keys::dataScheda), m_createdAt);
}

QString AthleteSheet::authorName() const
{
    return identity::authorName(m_authorFirstName, m_authorLastName);
}

SheetSummary AthleteSheet::summary() const
{
    SheetSummary summary {
        .id = m_id,
        .createdAt = m_createdAt,
        .updatedAt = m_updatedAt,
        .authorFirstName = m_authorFirstName,
        .authorLastName = m_authorLastName,
        .isImported = m_isImported,
        .hasPhoto = m_photoBytes.has_value(),
    };
    // Only the summary keys the sheet holds are copied, so a missing key stays missing in the
    // summary rather than becoming an empty value.
    for (const auto &key : SheetSummary::summaryFieldKeys()) {
        const auto it = m_fields.find(key);
        if (it != m_fields.cend())
            summary.fields.insert(key, *it);
    }
    return summary;
}

} // namespace velmora
