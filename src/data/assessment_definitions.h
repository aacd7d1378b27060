#pragma once

#include "velmora_export.h"

#include <QList>
#include <QString>

// The fixed vocabulary of a sheet. The keys are written verbatim into the database and
// into backups: they never change.
namespace velmora {

struct AssessmentDefinition {
    QString id;
    QString label;
    friend bool operator==(const AssessmentDefinition &, const AssessmentDefinition &) = default;
};

VELMORA_EXPORT const QList<AssessmentDefinition> &fundamentalsDefinitions();
VELMORA_EXPORT const QList<AssessmentDefinition> &executionDefinitions();
VELMORA_EXPORT const QList<AssessmentDefinition> &mentalDefinitions();
VELMORA_EXPORT const QList<AssessmentDefinition> &allDefinitions();

// One of the three scored sections (2, 3, 4).
struct AssessedSection {
    int number;
    QString title;
    QString radarTitle;
    const QList<AssessmentDefinition> *items;
    // The editor's name for it ("Fondamentali"), also in the trend's legend.
    QString shortTitle;
};
VELMORA_EXPORT const QList<AssessedSection> &assessedSections();

// "1. ANAGRAFICA ATLETA" … "5. SINTESI E PIANO DI SVILUPPO"; section is 1 to 5.
VELMORA_EXPORT QString sectionTitle(int section);

// Text of an item in a list: its 1-based number within its section, ". ", the label.
VELMORA_EXPORT QString numberedLabel(int position, const AssessmentDefinition &definition);

// A text field: its key and the label under which editor and report show it.
struct FieldLabel {
    QString key;
    QString label;
};

// The label of `key` in `fields`; the key itself when it has none there.
VELMORA_EXPORT QString labelOf(const QList<FieldLabel> &fields, const QString &key);

VELMORA_EXPORT const QList<FieldLabel> &identityFields(); // section 1, 8 fields
VELMORA_EXPORT const QList<FieldLabel> &sportsProfileFields(); // "Profilo sportivo", 7 fields
VELMORA_EXPORT const QList<FieldLabel> &equipmentItems(); // 12 items, in order
VELMORA_EXPORT const QList<FieldLabel> &mentalProfilePrompts(); // 6 (key, prompt)
VELMORA_EXPORT const QList<FieldLabel> &smartColumns(); // (suffix, editor label)
VELMORA_EXPORT const QList<FieldLabel> &verificationColumns(); // (suffix, editor label)
VELMORA_EXPORT const QStringList &performanceIndicators();
VELMORA_EXPORT const QStringList &athleteIdentityKeys();

// The option groups of the sports profile. The editor and the report find a group by its id,
// never by its label or its options, so that a label changes here alone.
enum class CheckGroupId { Division, DominantSide, Level, Speciality };

struct CheckOption {
    QString key;
    QString editorLabel;
    QString reportLabel; // spelled out where the editor's tick box abbreviates
};
struct CheckGroup {
    CheckGroupId id;
    QString name; // stable, for the names of the editor's widgets
    QString label;
    QList<CheckOption> options;
};
VELMORA_EXPORT const QList<CheckGroup> &checkGroups();
VELMORA_EXPORT const CheckGroup &checkGroup(CheckGroupId id);

// A fixed table of cell keys: prefix + row (1-based, no leading zeros) + column suffix.
struct CellTable {
    QString prefix;
    int rows;
    QStringList suffixes;
};
VELMORA_EXPORT const CellTable &indicatorTable(); // met1Ini … met4Data
VELMORA_EXPORT const CellTable &priorityTable(); // plan1Area … plan3Azione
VELMORA_EXPORT const CellTable &smartTable(); // smart1Obiettivo … smart3Note
VELMORA_EXPORT const CellTable &verificationTable(); // ver1Data … ver4Prossima
VELMORA_EXPORT QString cellKey(const QString &prefix, int row, const QString &suffix);
// Every cell key of the four tables, table by table, row by row, column by column.
VELMORA_EXPORT QStringList allCellKeys();
// Every field key the editor writes (99).
VELMORA_EXPORT QStringList allEditorFieldKeys();
// Every check key, group by group.
VELMORA_EXPORT QStringList allCheckKeys();

namespace keys {
inline const QString dataScheda = QStringLiteral("dataScheda");
inline const QString stagione = QStringLiteral("stagione");
inline const QString nome = QStringLiteral("nome");
inline const QString cognome = QStringLiteral("cognome");
inline const QString dataNascita = QStringLiteral("dataNascita");
inline const QString luogoNascita = QStringLiteral("luogoNascita");
inline const QString telefono = QStringLiteral("telefono");
inline const QString email = QStringLiteral("email");
inline const QString societa = QStringLiteral("societa");
inline const QString idAtleta = QStringLiteral("idAtleta");
inline const QString tecnico = QStringLiteral("tecnico");
inline const QString categoria = QStringLiteral("categoria");
inline const QString annoInizio = QStringLiteral("annoInizio");
inline const QString sessioniSett = QStringLiteral("sessioniSett");
inline const QString oreSett = QStringLiteral("oreSett");
inline const QString volume = QStringLiteral("volume");
inline const QString obiettivoStagione = QStringLiteral("obiettivoStagione");
inline const QString notePreliminari = QStringLiteral("notePreliminari");
inline const QString sec2PuntiForza = QStringLiteral("sec2PuntiForza");
inline const QString sec2Errori = QStringLiteral("sec2Errori");
inline const QString sec3Azioni = QStringLiteral("sec3Azioni");
inline const QString noteFinali = QStringLiteral("noteFinali");
inline const QString firmaData = QStringLiteral("firmaData");
inline const QString firmaTecnico = QStringLiteral("firmaTecnico");
inline const QString firmaAtleta = QStringLiteral("firmaAtleta");
inline const QString footerNote = QStringLiteral("footerNote");
} // namespace keys

} // namespace velmora
