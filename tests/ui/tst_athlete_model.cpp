/*
 * Checks AthleteModel, the list model built over a SheetLibrary. It covers how the search text
 * filters cards, how cards are ordered by surname then name, how sheets group into one card per
 * athlete key, and when a newly created sheet takes over a card. Each case gets a fresh test
 * database and a library bound to the fake clock. Sheets are written through AthleteRepository
 * with store(), and reload() makes the library read them. Only then is a model built over the
 * library.
 */
#include "data/assessment_definitions.h"
#include "repositories/athlete_repository.h"
#include "screens/home/athlete_model.h"
#include "services/sheet_library.h"
#include "support/fake_clock.h"
#include "support/test_database.h"

#include <QTest>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// Stores sheets given as "cognome/nome[/idAtleta[/societa]]", each updated a minute after
// the previous, so the list reads them newest first.
void store(const QStringList &sheets)
{
    // The counter does two jobs: it names the ids "s0", "s1", … and spaces the timestamps, so
    // entry n is n minutes newer than the first and later entries sort first.
    qint64 minute = 0;
    for (const QString &entry : sheets) {
        // An entry "a/b//c" splits into four pieces with an empty third one; "/" splits into two
        // empty pieces.
        const QStringList pieces = entry.split(u'/');
        // 60'000'000 microseconds make one minute, added to a fixed base.
        const Timestamp at = Timestamp::fromMicrosecondsSinceEpoch(1'700'000'000'000'000LL + minute * 60'000'000LL);
        // value() gives an empty string for a missing piece, so an entry with no slash still
        // stores an empty nome.
        FieldMap fields { { keys::cognome, pieces.value(0) }, { keys::nome, pieces.value(1) } };
        // Any third piece is stored, even an empty one, so "a/b//c" has an empty idAtleta next to
        // its club.
        if (pieces.size() > 2)
            fields.insert(keys::idAtleta, pieces[2]);
        if (pieces.size() > 3)
            fields.insert(keys::societa, pieces[3]);
        // createdAt and updatedAt are the same instant, so the minute alone decides the order.
        AthleteRepository().save(AthleteSheet(
            { .id = u"s%1"_s.arg(minute), .createdAt = at, .updatedAt = at, .fields = std::move(fields) }));
        ++minute;
    }
}

// Reads the display text of every row, in model order, for comparison with the expected lists.
QStringList rows(const AthleteModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row).data().toString();
    return names;
}

} // namespace

class TestAthleteModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The database comes first: the library is built over it and reads from it.
    void init()
    {
        m_file = std::make_unique<testing::TestDatabase>();
        m_library = std::make_unique<SheetLibrary>(m_clock);
    }
    // The library goes before the database it reads.
    void cleanup()
    {
        m_library.reset();
        m_file.reset();
    }

    // The rule of "Cognome Nome" as typed stays; added to it, the words in any order, accents
    // and case folded, and the club and membership number.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // Without a surname an athlete sorts first.
        const QStringList all { u"Nuovo atleta"_s, u"Bianchi Anna"_s, u"D’Angelo Elia"_s, u"Ferrara Niccolò"_s,
            u"Rossi Mario"_s };
        // An empty query and a blank one both list every card, and search() expects isSearching()
        // false for both because the trimmed query is empty.
        QTest::newRow("empty") << QString() << all;
        QTest::newRow("spaces only") << u"   "_s << all;
        QTest::newRow("surname") << u"rossi"_s << QStringList { u"Rossi Mario"_s };
        QTest::newRow("capitals") << u"ROSSI"_s << QStringList { u"Rossi Mario"_s };
        // "ssi ma" spans the space between surname and name, so the shown "Cognome Nome" text is
        // matched as one string.
        QTest::newRow("across the space") << u"ssi ma"_s << QStringList { u"Rossi Mario"_s };
        QTest::newRow("name alone") << u" mario "_s << QStringList { u"Rossi Mario"_s };
        QTest::newRow("name then surname") << u"mario rossi"_s << QStringList { u"Rossi Mario"_s };
        QTest::newRow("without the accent") << u"niccolo"_s << QStringList { u"Ferrara Niccolò"_s };
        QTest::newRow("accent and capitals, any order")
            << u"NICCOLÒ  ferrara"_s << QStringList { u"Ferrara Niccolò"_s };
        // A typed straight apostrophe matches the typographic one stored in the surname.
        QTest::newRow("typed apostrophe") << u"d'angelo"_s << QStringList { u"D’Angelo Elia"_s };
        // "lago" appears only in one athlete's club, so the club is searched too.
        QTest::newRow("club") << u"lago"_s << QStringList { u"Ferrara Niccolò"_s };
        QTest::newRow("club, any case") << u"VALTELLINA elia"_s << QStringList { u"D’Angelo Elia"_s };
        // The membership number is matched without regard to case.
        QTest::newRow("membership number") << u"ft-2041"_s << QStringList { u"Ferrara Niccolò"_s };
        // Each word must match the same athlete; words that match two different athletes give no
        // rows.
        QTest::newRow("words of two athletes") << u"lago rossi"_s << QStringList();
        // The sheet with neither surname nor name is found by the "Nuovo atleta" text it shows.
        QTest::newRow("nameless athletes") << u"nuovo"_s << QStringList { u"Nuovo atleta"_s };
        QTest::newRow("nothing") << u"zzz"_s << QStringList();
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        // Five sheets, s0 to s4: s2 has no names, s3 has a membership number and a club, s4 an
        // empty number and a club.
        store({ u"Rossi/Mario"_s, u"Bianchi/Anna"_s, u"/"_s, u"Ferrara/Niccolò/FT-2041/Arcieri del Lago"_s,
            u"D’Angelo/Elia//Compagnia Arcieri Valtellina"_s });
        // store() writes past the library, so it must reload before the model reads it.
        m_library->reload();
        AthleteModel model(*m_library);
        model.setSearchText(query);
        QCOMPARE(rows(model), expected);
        QCOMPARE(model.isSearching(), !query.trimmed().isEmpty());
    }

    // Code units after lower-case folding, no collation: an accented capital folds to an
    // accented small letter and sorts after z; equal surnames go by name.
    void order_bySurnameThenName()
    {
        // Seven sheets, s0 to s6. "Èrcole" folds to a small è whose code unit is above z, so it
        // comes last. "D'Angelo" precedes "De Luca" because the apostrophe's code unit is below e.
        // The two "rossi" surnames are equal after folding, so "anna" goes before "Bruno".
        store({ u"Zanetti/Luca"_s, u"Èrcole/Anna"_s, u"rossi/Bruno"_s, u"Rossi/anna"_s, u"D'Angelo/Elia"_s,
            u"De Luca/Ada"_s, u"Ercole/Zeno"_s });
        m_library->reload();
        AthleteModel model(*m_library);
        QCOMPARE(rows(model),
            (QStringList { u"D'Angelo Elia"_s, u"De Luca Ada"_s, u"Ercole Zeno"_s, u"Rossi anna"_s, u"rossi Bruno"_s,
                u"Zanetti Luca"_s, u"Èrcole Anna"_s }));
        // s1 is the accented surname and s0 the one starting with Z, so a positive result puts s1
        // after s0.
        QVERIFY(compareAthletesBySurname(*m_library->find(u"s1"_s), *m_library->find(u"s0"_s)) > 0);
        QCOMPARE(compareAthletesBySurname(*m_library->find(u"s1"_s), *m_library->find(u"s1"_s)), 0);
    }

    // One card per athlete key; the first sheet in list order (the newest) represents it.
    void grouping_followsTheAthleteKey()
    {
        // Six sheets. s0 and s1 agree once spaces are trimmed and case is folded. s2 and s3 have
        // no names but share "AB12" after the same folding. s4 and s5 have no key at all.
        store({ u"Rossi/Mario//Club Vecchio"_s, u"  ROSSI /mario/ /Club Nuovo"_s, u"/ /AB12"_s, u"//ab12 "_s, u"//"_s,
            u"//"_s });
        m_library->reload();
        AthleteModel model(*m_library);
        // Four cards: the pair with names, the pair with a number, and one card each for s4 and
        // s5.
        QCOMPARE(model.rowCount(), 4);
        const int rossi = model.rowOfSheet(u"s0"_s);
        QCOMPARE(model.rowOfSheet(u"s1"_s), rossi);
        QCOMPARE(model.index(rossi).data(AthleteModel::SheetCountRole).toInt(), 2);
        // The club comes from s1, the newer sheet, which represents the card.
        QCOMPARE(model.index(rossi).data(AthleteModel::ClubRole).toString(), u"Club Nuovo"_s);
        QCOMPARE(
            model.index(rossi).data(AthleteModel::SheetIdsRole).toStringList(), (QStringList { u"s1"_s, u"s0"_s }));
        QCOMPARE(model.rowOfSheet(u"s3"_s), model.rowOfSheet(u"s2"_s));
        // Sheets with no key at all are never merged.
        QVERIFY(model.rowOfSheet(u"s4"_s) != model.rowOfSheet(u"s5"_s));
    }

    // New sheets go to the end of the list: the athlete keeps the card of the sheet that
    // represented it until the next load.
    void newSheet_leavesTheRepresentativeUntilReload()
    {
        store({ u"Rossi/Mario//Club Vecchio"_s });
        m_library->reload();
        AthleteModel model(*m_library);
        const SheetSummary *old = m_library->find(u"s0"_s);
        QVERIFY(old);
        // Creates a sheet for the athlete of s0 with the given technician; an empty result would
        // mean the creation failed.
        const auto id = m_library->createSheetFor(u"s0"_s, Technician { u"Anna"_s, u"Bianchi"_s });
        QVERIFY(id);
        // The new sheet joins the same card, whose count becomes 2, but s0 still represents it.
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0).data(AthleteModel::RepresentativeIdRole).toString(), u"s0"_s);
        QCOMPARE(model.index(0).data(AthleteModel::SheetCountRole).toInt(), 2);
        m_library->reload();
        // After reload the new sheet is the newest, so it represents the card.
        QCOMPARE(model.index(0).data(AthleteModel::RepresentativeIdRole).toString(), *id);
    }

private:
    // Declared before the library, which is built with it in init(), so the clock outlives the
    // library when the test object is destroyed.
    testing::FakeClock m_clock;
    std::unique_ptr<testing::TestDatabase> m_file;
    std::unique_ptr<SheetLibrary> m_library;
};

// Only the model is exercised, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestAthleteModel)
#include "tst_athlete_model.moc"
