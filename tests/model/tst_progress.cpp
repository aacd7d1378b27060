// Progress between an athlete's sheets: the change of each score, the averages of a section,
// which sheets can be compared and what a sheet continued from the last one carries over.
#include "data/assessment_definitions.h"
#include "models/progress.h"
#include "support/fake_clock.h"
#include "support/sheet_fixture.h"

#include <QTest>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// Builds the summary of an otherwise empty sheet for an athlete named Anna, with the given id,
// surname and date and a fixed season. The sheet's stamp grows by 60,000,000 for each
// createdMinute, so of two sheets with the same date, the one given the larger createdMinute is
// the one made later.
SheetSummary summaryOf(const QString &id, const QString &surname, const QString &date, qint64 createdMinute = 0)
{
    AthleteSheet sheet = testing::emptySheet(QString::number(1'700'000'000'000'000LL + createdMinute * 60'000'000LL));
    testing::edit(sheet, [&](AthleteSheet::Init &parts) {
        parts.id = id;
        parts.fields.insert(keys::cognome, surname);
        parts.fields.insert(keys::nome, u"Anna"_s);
        parts.fields.insert(keys::dataScheda, date);
        parts.fields.insert(keys::stagione, u"S 2024/2025"_s);
    });
    return sheet.summary();
}

// Collects the ids in list order, so that a whole ordering can be checked with one QCOMPARE.
QStringList ids(const QList<SheetSummary> &sheets)
{
    QStringList out;
    for (const SheetSummary &sheet : sheets)
        out << sheet.id;
    return out;
}

} // namespace

class TestProgress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A zero on either side means unscored and gives an empty text. An equal pair gives "=". A
    // change is signed, and a drop is written with the minus sign U+2212, not a hyphen.
    void changeText_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("now");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0 → 3: not scored before") << 0 << 3 << QString();
        QTest::newRow("3 → 0: not scored now") << 3 << 0 << QString();
        QTest::newRow("5 → 4") << 5 << 4 << u"\u22121"_s;
        QTest::newRow("4 → 4") << 4 << 4 << u"="_s;
        QTest::newRow("1 → 3") << 1 << 3 << u"+2"_s;
        QTest::newRow("neither") << 0 << 0 << QString();
    }
    void changeText()
    {
        QFETCH(int, before);
        QFETCH(int, now);
        QFETCH(QString, expected);
        QCOMPARE(progress::changeText(before, now), expected);
    }

    // The mean of the scored items only; an unscored item neither counts nor drags it down, and
    // the average says how many items it covers unless it covers them all.
    void sectionScore_data()
    {
        QTest::addColumn<QList<int>>("scores"); // the first items of Fondamentali; the rest unscored
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("scored");
        QTest::addColumn<bool>("sparse");
        // With nothing scored, the text is an en dash and the section still counts as sparse.
        QTest::newRow("none scored") << QList<int> {} << u"–"_s << 0 << true;
        QTest::newRow("1 of 12") << QList<int> { 3 } << u"3,0 · 1 di 12"_s << 1 << true;
        // The zeros are unscored, so the mean is (3 + 4 + 3) / 3 = 3.33. It is shown with a
        // decimal comma as 3,3, over 3 of the 12 items.
        QTest::newRow("some unscored between") << QList<int> { 3, 0, 4, 0, 3 } << u"3,3 · 3 di 12"_s << 3 << true;
        QTest::newRow("5 of 12") << QList<int> { 3, 3, 3, 3, 3 } << u"3,0 · 5 di 12"_s << 5 << true;
        // Six of twelve is no longer sparse, so the flag turns between five and six scored items.
        // The count stays in the text, and the mean is (2+2+2+3+3+3) / 6 = 2.5.
        QTest::newRow("half") << QList<int> { 2, 2, 2, 3, 3, 3 } << u"2,5 · 6 di 12"_s << 6 << false;
        // With every item scored the count suffix is dropped: (4×5 + 4×4 + 4×3) / 12 = 48 / 12 =
        // 4,0.
        QTest::newRow("all twelve") << QList<int> { 5, 5, 5, 5, 4, 4, 4, 4, 3, 3, 3, 3 } << u"4,0"_s << 12 << false;
    }
    void sectionScore()
    {
        QFETCH(QList<int>, scores);
        QFETCH(QString, expected);
        QFETCH(int, scored);
        QFETCH(bool, sparse);
        // The first assessed section has twelve items. Scores go to its leading items in order,
        // and byId mirrors them by item id for the overload that reads stored scores.
        const AssessedSection &fundamentals = assessedSections().first();
        AthleteSheet sheet = testing::emptySheet();
        QHash<QString, int> byId;
        testing::edit(sheet, [&](AthleteSheet::Init &parts) {
            for (qsizetype i = 0; i < scores.size(); ++i) {
                parts.assessments[fundamentals.items->at(i).id].score = scores[i];
                byId.insert(fundamentals.items->at(i).id, scores[i]);
            }
        });
        const progress::SectionScore score = progress::sectionScore(sheet, fundamentals);
        QCOMPARE(progress::scoreText(score), expected);
        QCOMPARE(score.scored, scored);
        QCOMPARE(score.items, 12);
        QCOMPARE(score.isSparse(), sparse);
        // Read from the stored scores alike.
        QCOMPARE(progress::sectionScore(byId, fundamentals), score);
    }

    void scoreChangeText()
    {
        const auto score = [](std::optional<double> average, int scored) {
            return progress::SectionScore { average, scored, 12 };
        };
        // Averages show one decimal, so 3.94 becomes 3,9. In the second call only the sparse
        // current score carries its "1 di 12" suffix, and a missing average shows as an en dash.
        QCOMPARE(progress::scoreChangeText(score(3.4, 12), score(3.94, 12)), u"3,4 → 3,9"_s);
        QCOMPARE(progress::scoreChangeText(score(2.8, 12), score(3.0, 1)), u"2,8 → 3,0 · 1 di 12"_s);
        QCOMPARE(progress::scoreChangeText(score(std::nullopt, 0), score(3.94, 12)), u"– → 3,9"_s);
    }

    // Only the same athlete's sheets, newest first; the sheet itself never.
    void otherSheets_sameAthleteNewestFirst()
    {
        // Sheets a, d and e are Rossi. Sheet c differs only by case and surrounding spaces, yet
        // counts as the same athlete, while b is another athlete. Sheets a and e share a date, and
        // e was made five minutes later.
        const QList<SheetSummary> all { summaryOf(u"a"_s, u"Rossi"_s, u"2024-03-12"_s),
            summaryOf(u"b"_s, u"Verdi"_s, u"2025-01-10"_s), summaryOf(u"c"_s, u" rossi "_s, u"2025-03-12"_s),
            summaryOf(u"d"_s, u"Rossi"_s, u"2023-09-01"_s), summaryOf(u"e"_s, u"Rossi"_s, u"2024-03-12"_s, 5) };
        const SheetSummary &current = all[0];
        const QList<SheetSummary> others = progress::otherSheets(all, current);
        // Same date: the one made later first.
        QCOMPARE(ids(others), (QStringList { u"c"_s, u"e"_s, u"d"_s }));
        // The latest sheet dated before the current one.
        QCOMPARE(progress::latestEarlier(others, current)->id, u"d"_s);
        // Seen from c, the earlier sheets are e, a and d. Of e and a, which share a date, e wins
        // because it was made later.
        QCOMPARE(progress::latestEarlier(progress::otherSheets(all, all[2]), all[2])->id, u"e"_s);
        // Sheet d is the oldest of the athlete's sheets, so nothing comes before it and the
        // optional is empty.
        QVERIFY(!progress::latestEarlier(progress::otherSheets(all, all[3]), all[3]));
        // The label turns the ISO date into day/month/year and adds the season after a middle dot.
        QCOMPARE(progress::comparisonLabel(all[2]), u"12/03/2025 · S 2024/2025"_s);
    }

    // A sheet continued from the last one carries identity, photo, sports profile, equipment
    // and ticks; never scores, priorities, notes or the plan.
    void continuedFrom_carriesExactlyTheKeysNamed_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("carried");
        QTest::newRow("surname") << keys::cognome << true;
        QTest::newRow("club") << keys::societa << true;
        QTest::newRow("sports profile: coach") << keys::tecnico << true;
        QTest::newRow("sports profile: season goal") << keys::obiettivoStagione << true;
        QTest::newRow("equipment") << equipmentItems().first().key << true;
        QTest::newRow("equipment, last") << equipmentItems().last().key << true;
        QTest::newRow("preliminary notes") << keys::notePreliminari << false;
        QTest::newRow("strengths") << keys::sec2PuntiForza << false;
        QTest::newRow("final notes") << keys::noteFinali << false;
        QTest::newRow("season") << keys::stagione << false;
        // The plan is checked through one of its composed cell keys, as no named constant is used
        // for it.
        QTest::newRow("plan") << u"smart1Obiettivo"_s << false;
        QTest::newRow("technician's signature") << keys::firmaTecnico << false;
    }
    void continuedFrom_carriesExactlyTheKeysNamed()
    {
        QFETCH(QString, key);
        QFETCH(bool, carried);
        // Every field is filled, so the non-empty precondition below holds for each row, and a
        // cleared key can be told apart from one that was never set.
        const AthleteSheet latest = testing::fullSheet(3, 64);
        // The new sheet's date is expected to come from this fixed clock value, which keeps the
        // date check below stable.
        const testing::FakeClock clock(1'736'245'800'000'000LL);
        const AthleteSheet sheet = AthleteSheet::continuedFrom(clock, latest);
        QVERIFY(!latest.field(key).isEmpty());
        QCOMPARE(sheet.field(key), carried ? latest.field(key) : QString());
        QCOMPARE(sheet.field(keys::dataScheda), u"2025-01-07"_s);
        QCOMPARE(sheet.checks(), latest.checks());
        QCOMPARE(sheet.photoBytes(), latest.photoBytes());
        // Every assessment must equal a default-built entry, so no score, priority or note carries
        // over from the latest sheet.
        for (const AssessmentEntry &entry : sheet.assessments())
            QCOMPARE(entry, AssessmentEntry {});
    }
};

QTEST_GUILESS_MAIN(TestProgress)
#include "tst_progress.moc"
