// Which sheets are one athlete's: by name first, then namesakes told apart by their birth dates
// and card numbers, and a sheet that carries neither joining the namesake updated last.
#include "data/assessment_definitions.h"
#include "models/athlete_groups.h"
#include "models/progress.h"
#include "support/sheet_fixture.h"

#include <QTest>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// "id surname birth card minute": a sheet of <surname> Mario ("-" for no surname, no name),
// born on <birth>, with card <card> ("-" for none), updated at <minute>.
SheetSummary sheetOf(const QString &description)
{
    const QStringList parts = description.split(u' ');
    Q_ASSERT(parts.size() == 5);
    // "-" gives an empty text and underscores become spaces, so "_1984-03-05_" reads as "
    // 1984-03-05 " and "marzo_1984" as "marzo 1984".
    const auto given = [](const QString &part) {
        return part == u"-"_s ? QString() : QString(part).replace(u'_', u' ');
    };
    // Each minute is 60,000,000 µs after a fixed instant: minute 2 is 120,000,000 µs later than
    // minute 0, so a larger minute means a sheet updated later.
    const qint64 micros = 1'700'000'000'000'000LL + parts[4].toLongLong() * 60'000'000LL;
    AthleteSheet sheet = testing::emptySheet(QString::number(micros));
    // The id and update time set here replace those of the empty sheet, so the id is the first
    // part of the description.
    testing::edit(sheet, [&](AthleteSheet::Init &init) {
        init.id = parts[0];
        init.updatedAt = Timestamp::fromMicrosecondsSinceEpoch(micros);
        // With "-" as surname neither name is written, which gives the nameless sheets of the "no
        // name" row.
        if (!given(parts[1]).isEmpty()) {
            init.fields.insert(keys::cognome, given(parts[1]));
            init.fields.insert(keys::nome, u"Mario"_s);
        }
        // Birth date and card are written even when empty, as blank fields.
        init.fields.insert(keys::dataNascita, given(parts[2]));
        init.fields.insert(keys::idAtleta, given(parts[3]));
    });
    // Only the summary is kept: grouping and comparisons work on summaries, not on whole sheets.
    return sheet.summary();
}

QList<SheetSummary> sheetsOf(const QStringList &descriptions)
{
    QList<SheetSummary> sheets;
    for (const QString &description : descriptions)
        sheets.append(sheetOf(description));
    return sheets;
}

// Each athlete as its sheets' ids joined by commas.
QStringList athletesOf(const QList<SheetSummary> &sheets)
{
    QStringList athletes;
    // group returns positions into the list it was given; each is turned back into the sheet's id.
    for (const QList<qsizetype> &athlete : athletes::group(sheets)) {
        QStringList ids;
        for (const qsizetype position : athlete)
            ids << sheets[position].id;
        // Athlete {0, 1} over sheets a and b becomes "a,b", the form the expected lists use.
        athletes << ids.join(u',');
    }
    return athletes;
}

} // namespace

class TestAthleteGroups : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void group_data()
    {
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<QStringList>("athletes");
        QTest::newRow("different birth dates") << QStringList { u"a Rossi 1984-03-05 - 2"_s,
            u"b Rossi 2007-11-20 - 1"_s } << QStringList { u"a"_s, u"b"_s };
        QTest::newRow("equal birth dates")
            << QStringList { u"a Rossi 1984-03-05 - 2"_s, u"b Rossi 1984-03-05 - 1"_s } << QStringList { u"a,b"_s };
        // A missing date is no evidence against a namesake, so the two sheets stay together.
        QTest::newRow("one birth date missing")
            << QStringList { u"a Rossi 1984-03-05 - 2"_s, u"b Rossi - - 1"_s } << QStringList { u"a,b"_s };
        QTest::newRow("no birth dates, no cards")
            << QStringList { u"a Rossi - - 2"_s, u"b Rossi - - 1"_s, u"c Rossi - - 0"_s } << QStringList { u"a,b,c"_s };
        // Blanks around the date are ignored, so " 1984-03-05 " equals "1984-03-05".
        QTest::newRow("the same date written with blanks")
            << QStringList { u"a Rossi 1984-03-05 - 2"_s, u"b Rossi _1984-03-05_ - 1"_s } << QStringList { u"a,b"_s };
        // 1984-03-05, 5/3/1984 and 05.03.1984 are read as one day, day before month.
        QTest::newRow("the same date as typed") << QStringList { u"a Rossi 1984-03-05 - 2"_s, u"b Rossi 5/3/1984 - 1"_s,
            u"c Rossi 05.03.1984 - 0"_s } << QStringList { u"a,b,c"_s };
        // Texts that read as no date still part namesakes: "marzo 1984" and "MARZO 1984" stay
        // together, while "1984" stands apart.
        QTest::newRow("texts that read as no date")
            << QStringList { u"a Rossi marzo_1984 - 2"_s, u"b Rossi MARZO_1984 - 1"_s, u"c Rossi 1984 - 0"_s }
            << QStringList { u"a,b"_s, u"c"_s };
        QTest::newRow("different card numbers")
            << QStringList { u"a Rossi - FT-1 2"_s, u"b Rossi - FT-2 1"_s } << QStringList { u"a"_s, u"b"_s };
        // Cards are compared ignoring case, so FT-1 and ft-1 are the same card.
        QTest::newRow("equal card numbers, in another case")
            << QStringList { u"a Rossi - FT-1 2"_s, u"b Rossi - ft-1 1"_s } << QStringList { u"a,b"_s };
        // When both sheets carry both marks, one mismatch is enough to part them, whichever mark
        // it is.
        QTest::newRow("equal birth dates, different card numbers") << QStringList { u"a Rossi 1984-03-05 FT-1 2"_s,
            u"b Rossi 1984-03-05 FT-2 1"_s } << QStringList { u"a"_s, u"b"_s };
        QTest::newRow("different birth dates, equal card numbers") << QStringList { u"a Rossi 1984-03-05 FT-1 2"_s,
            u"b Rossi 2007-11-20 FT-1 1"_s } << QStringList { u"a"_s, u"b"_s };
        // With a date on one sheet and a card on the other there is nothing to compare, so the two
        // join.
        QTest::newRow("a date on one, a card on the other")
            << QStringList { u"a Rossi 1984-03-05 - 2"_s, u"b Rossi - FT-1 1"_s } << QStringList { u"a,b"_s };
        QTest::newRow("other names are other athletes whatever they carry")
            << QStringList { u"a Rossi 1984-03-05 - 2"_s, u"b Verdi 1984-03-05 - 1"_s }
            << QStringList { u"a"_s, u"b"_s };
        // Neither a date nor a card: with the namesake whose sheet was updated last.
        QTest::newRow("unmarked joins the namesake updated last")
            << QStringList { u"u Rossi - - 9"_s, u"old Rossi 1984-03-05 - 1"_s, u"new Rossi 2007-11-20 - 5"_s }
            << QStringList { u"u,new"_s, u"old"_s };
        // u is at minute 0 and new at minute 5, later than old at 1, so u joins new; new's group
        // is listed after old's, because old comes first in the list.
        QTest::newRow("unmarked updated before both joins the same") << QStringList { u"old Rossi 1984-03-05 - 1"_s,
            u"new Rossi 2007-11-20 - 5"_s, u"u Rossi - - 0"_s } << QStringList { u"old"_s, u"new,u"_s };
        // The newest sheet decides first: the card joins it, the older date stands apart.
        QTest::newRow("a card between two dates")
            << QStringList { u"c Rossi 2007-11-20 FT-1 5"_s, u"b Rossi - FT-1 3"_s, u"a Rossi 1984-03-05 - 1"_s }
            << QStringList { u"c,b"_s, u"a"_s };
        // b and d share a date and join; c's own date keeps it apart, and the groups follow the
        // positions of a, b and c.
        QTest::newRow("three namesakes") << QStringList { u"a Rossi 1984-03-05 - 3"_s, u"b Rossi 2007-11-20 - 2"_s,
            u"c Rossi 1999-01-01 - 1"_s, u"d Rossi 2007-11-20 - 0"_s }
                                         << QStringList { u"a"_s, u"b,d"_s, u"c"_s };
        // Without a name, a shared card does not outweigh different dates.
        QTest::newRow("no name, the same card, different dates")
            << QStringList { u"a - 1984-03-05 FT-1 2"_s, u"b - 2007-11-20 FT-1 1"_s } << QStringList { u"a"_s, u"b"_s };
        // Athletes stand in the order of their first sheet, namesakes included.
        QTest::newRow("order of first sheets") << QStringList { u"a Rossi 1984-03-05 - 5"_s, u"b Verdi - - 4"_s,
            u"c Rossi 2007-11-20 - 3"_s, u"d Rossi 1984-03-05 - 2"_s }
                                               << QStringList { u"a,d"_s, u"b"_s, u"c"_s };
    }
    void group()
    {
        QFETCH(QStringList, sheets);
        QFETCH(QStringList, athletes);
        QCOMPARE(athletesOf(sheetsOf(sheets)), athletes);
    }

    // The comparisons a sheet offers are its own athlete's sheets only.
    void otherSheets_leaveTheNamesakeOut()
    {
        // a and c share a date; d has neither mark and joins a, the namesake updated last (minute
        // 3), so a's others are c and d.
        const QList<SheetSummary> sheets = sheetsOf({ u"a Rossi 1984-03-05 - 3"_s, u"b Rossi 2007-11-20 - 2"_s,
            u"c Rossi 1984-03-05 - 1"_s, u"d Rossi - - 0"_s });
        QStringList others;
        for (const SheetSummary &sheet : progress::otherSheets(sheets, sheets[0]))
            others << sheet.id;
        // Sorted because the order that otherSheets returns is not part of what is checked.
        others.sort();
        QCOMPARE(others, (QStringList { u"c"_s, u"d"_s }));
        // b's date is unique among the Rossi sheets and d went to a, so b has nothing to compare
        // with.
        QCOMPARE(progress::otherSheets(sheets, sheets[1]).size(), 0);
        // An id no sheet carries gives an empty list.
        QCOMPARE(athletes::sheetsOfAthlete(sheets, u"missing"_s).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAthleteGroups)
#include "tst_athlete_groups.moc"
