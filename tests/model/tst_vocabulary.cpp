/*
 * Checks the fixed assessment vocabulary against literal expectations: the item counts and id
 * patterns of each section, label typography, the composed plan cell keys, the editor field keys,
 * the check groups and their lookup, and the order of the identity keys. Each test reads the
 * catalogue functions directly. Changing a label, key or count in the definitions therefore means
 * changing the matching literal here.
 */
#include "data/assessment_definitions.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace velmora;
using namespace Qt::StringLiterals;

class TestVocabulary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalogue_hasFortyItemsInSectionOrder()
    {
        QCOMPARE(fundamentalsDefinitions().size(), 12);
        QCOMPARE(executionDefinitions().size(), 12);
        QCOMPARE(mentalDefinitions().size(), 16);
        // The sections are joined in order, 12 + 12 + 16 = 40, so index 12 is the first item of
        // the second section.
        QCOMPARE(allDefinitions().size(), 40);
        QCOMPARE(allDefinitions().first().id, u"sec2_01"_s);
        QCOMPARE(allDefinitions().at(12).id, u"sec3_01"_s);
        QCOMPARE(allDefinitions().last().id, u"sec4_16"_s);
        // ids carry the section digit and a two-digit position
        for (const auto *list : { &fundamentalsDefinitions(), &executionDefinitions(), &mentalDefinitions() }) {
            for (qsizetype i = 0; i < list->size(); ++i) {
                // The first five characters of the section's first id, such as "sec3_", are
                // followed by the 1-based index padded to two digits. So index 0 must be sec3_01
                // and index 11 must be sec3_12.
                const QString expected = list->at(0).id.left(5) + u"%1"_s.arg(i + 1, 2, 10, QLatin1Char('0'));
                QCOMPARE(list->at(i).id, expected);
            }
        }
    }

    void labels_useTypographicApostrophes()
    {
        QCOMPARE(fundamentalsDefinitions().at(3).label, u"Presa dell’arco / pressione sull’impugnatura"_s);
        for (const auto &d : allDefinitions())
            QVERIFY2(!d.label.contains(u'\''), qPrintable(d.id));
        // numberedLabel takes the shown number apart from the item, here 3 for the item at index
        // 2.
        QCOMPARE(numberedLabel(3, fundamentalsDefinitions().at(2)), u"3. Postura generale e stabilità del tronco"_s);
    }

    void cellKeys_composeWithoutLeadingZeros()
    {
        const QStringList cells = allCellKeys();
        // The cell keys number their rows unpadded, as in met1Ini, unlike the zero-padded item
        // ids.
        QCOMPARE(cells.size(), 56);
        QCOMPARE(cells.first(), u"met1Ini"_s);
        QCOMPARE(cells.last(), u"ver4Prossima"_s);
        QVERIFY(cells.contains(u"met2Target"_s));
        QVERIFY(cells.contains(u"ver1Data"_s));
        QVERIFY(cells.contains(u"smart2Misura"_s));
        QVERIFY(cells.contains(u"plan3Azione"_s));
    }

    void editorKeys_areNinetyNineDistinctKeys()
    {
        const QStringList keys = allEditorFieldKeys();
        QCOMPARE(keys.size(), 99);
        // A set built from the list still holds 99 entries, so no editor key is repeated.
        QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()).size(), 99);
        QCOMPARE(equipmentItems().size(), 12);
        QCOMPARE(equipmentItems().first().key, u"arco"_s);
        QCOMPARE(equipmentItems().last().label, u"Patella / Sgancio / Accessori"_s);
    }

    void checkGroups_haveSeventeenOptionsWithBothLabels()
    {
        QCOMPARE(checkGroups().size(), 4);
        QCOMPARE(allCheckKeys().size(), 17);
        QCOMPARE(checkGroups().at(0).options.at(3).editorLabel, u"Tradiz."_s);
        QCOMPARE(checkGroups().at(0).options.at(3).reportLabel, u"Tradizionale"_s);
        QCOMPARE(checkGroups().at(2).options.at(4).reportLabel, u"Internazionale"_s);
        QCOMPARE(checkGroups().at(3).label, u"Specialità prevalente"_s);
    }

    void checkGroup_isFoundByItsId()
    {
        QSet<QString> names;
        for (const CheckGroup &group : checkGroups()) {
            // The addresses are compared, so checkGroup must return a reference into the same list
            // that checkGroups() walks, not a copy.
            QCOMPARE(&checkGroup(group.id), &group);
            names.insert(group.name);
        }
        // Distinct names, as many as there are groups, mean that no two groups share a name.
        QCOMPARE(names.size(), checkGroups().size());
        QCOMPARE(checkGroup(CheckGroupId::Level).label, u"Livello"_s);
    }

    void identityKeys_inOrder()
    {
        QCOMPARE(athleteIdentityKeys(),
            (QStringList { u"nome"_s, u"cognome"_s, u"dataNascita"_s, u"luogoNascita"_s, u"telefono"_s, u"email"_s,
                u"societa"_s, u"idAtleta"_s, u"annoInizio"_s }));
    }
};

QTEST_GUILESS_MAIN(TestVocabulary)
#include "tst_vocabulary.moc"
