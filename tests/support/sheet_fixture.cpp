/*
 * Builders for athlete sheets used as test fixtures. fullSheet derives every value from the seed,
 * so different seeds give different ids, times, texts, checks and scores. emptySheet makes a sheet
 * holding only its date. edit copies a sheet into an Init, lets the caller change it, and rebuilds
 * the sheet, which keeps the stored times as they were.
 */
#include "support/sheet_fixture.h"

#include "data/assessment_definitions.h"

namespace velmora::testing {

using namespace Qt::StringLiterals;

AthleteSheet fullSheet(int seed, qsizetype photoSize)
{
    // The creation time grows with the seed. For example, seed 2 gives 1'700'000'002'000'246 µs.
    const Timestamp created = Timestamp::fromMicrosecondsSinceEpoch(1'700'000'000'000'000LL + qint64(seed) * 1'000'123);
    // The update time is one hour plus 457 µs after creation.
    const Timestamp updated = Timestamp::fromMicrosecondsSinceEpoch(created.microsecondsSinceEpoch() + 3'600'000'457LL);
    FieldMap fields;
    const QStringList keys = allEditorFieldKeys();
    for (const auto &key : keys)
        fields.insert(key, u"%1 n.%2 – “àèìòù” l’atleta"_s.arg(key).arg(seed));
    fields.insert(keys::nome, u"Mario%1"_s.arg(seed));
    fields.insert(keys::cognome, u"Rossì%1"_s.arg(seed));
    // The day is seed % 28 + 1, padded to two digits. For example, seed 30 gives "2025-01-03".
    fields.insert(keys::dataScheda, u"2025-01-%1"_s.arg(seed % 28 + 1, 2, 10, QLatin1Char('0')));
    fields.insert(keys::notePreliminari, u"Prima riga\nSeconda riga – già\n\nQuarta"_s);
    fields.insert(keys::footerNote, u"Nota a piè di pagina"_s);
    fields.insert(u"chiaveSconosciuta"_s, u"conservata"_s);

    CheckMap checks;
    int i = 0;
    for (const auto &key : allCheckKeys())
        checks.insert(key, (i++ + seed) % 2 == 0);

    AssessmentMap assessments;
    i = 0;
    for (const auto &definition : allDefinitions()) {
        static const QString priorities[] = { QString(), u"A"_s, u"M"_s, u"B"_s };
        assessments.insert(definition.id,
            AssessmentEntry {
                (i + seed) % 6, priorities[(i + seed) % 4], u"Note %1 sull’elemento\ncon a capo"_s.arg(i) });
        ++i;
    }

    std::optional<QByteArray> photo;
    if (photoSize > 0) {
        QByteArray bytes(photoSize, Qt::Uninitialized);
        for (qsizetype b = 0; b < photoSize; ++b)
            bytes[b] = char((b * 31 + seed) & 0xff);
        photo = bytes;
    }
    // The id is the creation time in microseconds as text. isImported holds for seeds divisible by
    // 3.
    return AthleteSheet(AthleteSheet::Init {
        .id = QString::number(created.microsecondsSinceEpoch()),
        .createdAt = created,
        .updatedAt = updated,
        .fields = std::move(fields),
        .checks = std::move(checks),
        .assessments = std::move(assessments),
        .photoBytes = photo,
        .authorFirstName = u"Laura"_s,
        .authorLastName = u"Bianchi"_s,
        .isImported = seed % 3 == 0,
    });
}

AthleteSheet emptySheet(const QString &id)
{
    // The id is read as microseconds. A non-numeric id parses as 0.
    const Timestamp now = Timestamp::fromMicrosecondsSinceEpoch(id.toLongLong());
    return AthleteSheet(AthleteSheet::Init {
        .id = id,
        .createdAt = now,
        .updatedAt = now,
        .fields = { { keys::dataScheda, sheetDateText(now.date()) } },
    });
}

void edit(AthleteSheet &sheet, const std::function<void(AthleteSheet::Init &)> &change)
{
    AthleteSheet::Init parts {
        .id = sheet.id(),
        .createdAt = sheet.createdAt(),
        .updatedAt = sheet.updatedAt(),
        .fields = sheet.fields(),
        .checks = sheet.checks(),
        .assessments = sheet.assessments(),
        .photoBytes = sheet.photoBytes(),
        .authorFirstName = sheet.authorFirstName(),
        .authorLastName = sheet.authorLastName(),
        .isImported = sheet.isImported(),
    };
    // The caller edits every part, times included, before the sheet is rebuilt from them.
    change(parts);
    sheet = AthleteSheet(std::move(parts));
}

void putField(AthleteSheet &sheet, const QString &key, const QString &value)
{
    edit(sheet, [&](AthleteSheet::Init &parts) { parts.fields.insert(key, value); });
}

} // namespace velmora::testing
