/*
 * Defines the sheet's fixed vocabulary as function-local static lists, each built on its first
 * call and then returned by reference for the program's life, so callers may keep references and
 * pointers into them. The assessed items (12, 12 and 16) feed allDefinitions and the three
 * AssessedSection entries. The field lists, check groups and cell tables are flattened by
 * allEditorFieldKeys, allCellKeys and allCheckKeys into complete key sets. Order inside every list
 * matters: the flattened key lists follow it.
 */
#include "data/assessment_definitions.h"

namespace velmora {

using namespace Qt::StringLiterals;

// Ids run sec2_01 to sec2_12 in list order, so an item's number matches its 1-based position.
const QList<AssessmentDefinition> &fundamentalsDefinitions()
{
    static const QList<AssessmentDefinition> list {
        { u"sec2_01"_s, u"Posizionamento piedi e orientamento rispetto alla linea di tiro"_s },
        { u"sec2_02"_s, u"Equilibrio, baricentro e distribuzione del peso"_s },
        { u"sec2_03"_s, u"Postura generale e stabilità del tronco"_s },
        { u"sec2_04"_s, u"Presa dell’arco / pressione sull’impugnatura"_s },
        { u"sec2_05"_s, u"Braccio d’arco: estensione, rotazione e direzione della spalla"_s },
        { u"sec2_06"_s, u"Incocco e presa corda / posizione mano di sgancio"_s },
        { u"sec2_07"_s, u"Sollevamento dell’arco e ingresso nel bersaglio"_s },
        { u"sec2_08"_s, u"Trazione iniziale e uso della muscolatura dorsale"_s },
        { u"sec2_09"_s, u"Ancoraggio: posizione e ripetibilità dei riferimenti"_s },
        { u"sec2_10"_s, u"Allineamento testa - corda - arco / peep - scope"_s },
        { u"sec2_11"_s, u"Linea delle spalle e allineamento scheletrico"_s },
        { u"sec2_12"_s, u"Controllo della mira senza irrigidimenti"_s },
    };
    return list;
}

const QList<AssessmentDefinition> &executionDefinitions()
{
    static const QList<AssessmentDefinition> list {
        { u"sec3_01"_s, u"Espansione / back tension / incremento progressivo della trazione"_s },
        { u"sec3_02"_s, u"Gestione del clicker o del sistema di sgancio"_s },
        { u"sec3_03"_s, u"Rilascio / sgancio: direzione, naturalezza e assenza di anticipazione"_s },
        { u"sec3_04"_s, u"Follow-through e mantenimento della struttura dopo il rilascio"_s },
        { u"sec3_05"_s, u"Ritmo complessivo del tiro e uniformità dei tempi"_s },
        { u"sec3_06"_s, u"Respirazione e sincronizzazione con le fasi del tiro"_s },
        { u"sec3_07"_s, u"Routine pre-tiro e avvio coerente della sequenza"_s },
        { u"sec3_08"_s, u"Capacità di interrompere il tiro quando la sequenza non è corretta"_s },
        { u"sec3_09"_s, u"Adattamento a vento, luce, rumore e condizioni ambientali"_s },
        { u"sec3_10"_s, u"Coerenza tecnica tra allenamento e gara"_s },
        { u"sec3_11"_s, u"Qualità del raggruppamento e direzione prevalente degli errori"_s },
        { u"sec3_12"_s, u"Ripetibilità del gesto nelle ultime frecce / in affaticamento"_s },
    };
    return list;
}

// Sixteen items, four more than each technical section; the count lives only in this list.
const QList<AssessmentDefinition> &mentalDefinitions()
{
    static const QList<AssessmentDefinition> list {
        { u"sec4_01"_s, u"Motivazione e qualità dell’impegno in allenamento"_s },
        { u"sec4_02"_s, u"Chiarezza degli obiettivi e orientamento al processo"_s },
        { u"sec4_03"_s, u"Fiducia nelle proprie capacità / autoefficacia"_s },
        { u"sec4_04"_s, u"Concentrazione sul singolo tiro"_s },
        { u"sec4_05"_s, u"Capacità di mantenere l’attenzione durante sessioni lunghe"_s },
        { u"sec4_06"_s, u"Routine mentale pre-tiro"_s },
        { u"sec4_07"_s, u"Dialogo interno (self-talk) funzionale"_s },
        { u"sec4_08"_s, u"Visualizzazione / immaginazione del tiro corretto"_s },
        { u"sec4_09"_s, u"Gestione dell’ansia e del livello di attivazione"_s },
        { u"sec4_10"_s, u"Gestione della pressione e dei tiri decisivi"_s },
        { u"sec4_11"_s, u"Reazione a una freccia negativa o a un errore"_s },
        { u"sec4_12"_s, u"Capacità di reset e ritorno al processo"_s },
        { u"sec4_13"_s, u"Gestione del confronto con avversari / compagni"_s },
        { u"sec4_14"_s, u"Adattamento a ritardi, rumore, meteo e imprevisti"_s },
        { u"sec4_15"_s, u"Gestione delle aspettative sul risultato"_s },
        { u"sec4_16"_s, u"Comunicazione con il tecnico e ricettività al feedback"_s },
    };
    return list;
}

const QList<AssessmentDefinition> &allDefinitions()
{
    // Each of the three calls builds its own static before this concatenation reads it. The result
    // holds 40 items, section 2's first and section 4's last.
    static const QList<AssessmentDefinition> list
        = fundamentalsDefinitions() + executionDefinitions() + mentalDefinitions();
    return list;
}

const QList<AssessedSection> &assessedSections()
{
    // items points into the three static lists, which never move or die, so the pointers stay
    // valid for the program's life.
    static const QList<AssessedSection> list {
        { 2, u"2. ANALISI TECNICA - FONDAMENTALI"_s, u"PROFILO RADAR - FONDAMENTALI"_s, &fundamentalsDefinitions(),
            u"Fondamentali"_s },
        { 3, u"3. ANALISI TECNICA - ESECUZIONE E PRESTAZIONE"_s, u"PROFILO RADAR - ESECUZIONE E PRESTAZIONE"_s,
            &executionDefinitions(), u"Esecuzione"_s },
        { 4, u"4. ANALISI MENTALE"_s, u"PROFILO RADAR - AREA MENTALE"_s, &mentalDefinitions(), u"Mentale"_s },
    };
    return list;
}

QString sectionTitle(int section)
{
    // Sections 1 and 5 carry no scores and have no AssessedSection, so their titles are fixed
    // here. For 2 to 4 the title comes from assessedSections(): 3 yields "3. ANALISI TECNICA -
    // ESECUZIONE E PRESTAZIONE". Any other number yields an empty string.
    switch (section) {
    case 1:
        return u"1. ANAGRAFICA ATLETA"_s;
    case 5:
        return u"5. SINTESI E PIANO DI SVILUPPO"_s;
    default:
        for (const auto &s : assessedSections()) {
            if (s.number == section)
                return s.title;
        }
        return {};
    }
}

QString numberedLabel(int position, const AssessmentDefinition &definition)
{
    // Position 3 and label "Concentrazione sul singolo tiro" give "3. Concentrazione sul singolo
    // tiro"; the caller chooses the position and the id plays no part.
    return QString::number(position) + u". "_s + definition.label;
}

QString labelOf(const QList<FieldLabel> &fields, const QString &key)
{
    // Linear search where the first match wins, so with a duplicated key the later label is never
    // returned.
    for (const FieldLabel &field : fields) {
        if (field.key == key)
            return field.label;
    }
    // For a key absent from `fields`, the key text itself is returned.
    return key;
}

const QList<FieldLabel> &identityFields()
{
    // Keys come from the keys namespace, the same constants allEditorFieldKeys and
    // athleteIdentityKeys use, so a spelling can only differ by editing the constant.
    static const QList<FieldLabel> list {
        { keys::nome, u"Nome"_s },
        { keys::cognome, u"Cognome"_s },
        { keys::dataNascita, u"Data di nascita"_s },
        { keys::luogoNascita, u"Luogo di nascita"_s },
        { keys::telefono, u"Telefono"_s },
        { keys::email, u"E-mail"_s },
        { keys::societa, u"Società / Club"_s },
        { keys::idAtleta, u"N. tessera / ID atleta"_s },
    };
    return list;
}

const QList<FieldLabel> &sportsProfileFields()
{
    static const QList<FieldLabel> list {
        { keys::tecnico, u"Tecnico di riferimento"_s },
        { keys::categoria, u"Categoria / Classe"_s },
        { keys::annoInizio, u"Anno inizio attività"_s },
        { keys::sessioniSett, u"Sessioni / sett."_s },
        { keys::oreSett, u"Ore / sett."_s },
        { keys::volume, u"Volume medio - frecce / settimana"_s },
        { keys::obiettivoStagione, u"Obiettivo principale della stagione"_s },
    };
    return list;
}

const QList<FieldLabel> &equipmentItems()
{
    // These keys are literals, not keys constants; they reach allEditorFieldKeys only through this
    // list.
    static const QList<FieldLabel> list {
        { u"arco"_s, u"Arco / Riser / Modello"_s },
        { u"flettenti"_s, u"Flettenti / Cam / Modello"_s },
        { u"potenzaNominale"_s, u"Potenza nominale"_s },
        { u"drawWeight"_s, u"Potenza alle dita / Draw weight"_s },
        { u"allungo"_s, u"Allungo / Draw length"_s },
        { u"corda"_s, u"Corda / Cavi / Nocking point"_s },
        { u"rest"_s, u"Bottone / Rest"_s },
        { u"mirino"_s, u"Mirino / Scope / Peep"_s },
        { u"stabilizzazione"_s, u"Stabilizzazione"_s },
        { u"frecce"_s, u"Frecce: asta / spine / lunghezza"_s },
        { u"punte"_s, u"Punte / Cocche / Alette"_s },
        { u"accessori"_s, u"Patella / Sgancio / Accessori"_s },
    };
    return list;
}

const QList<FieldLabel> &mentalProfilePrompts()
{
    static const QList<FieldLabel> list {
        { u"mentalPrima"_s, u"PRIMA DELLA GARA - pensieri, livello di attivazione, routine"_s },
        { u"mentalDurante"_s, u"DURANTE LA GARA - trigger, cali attentivi, strategie efficaci"_s },
        { u"mentalErrore"_s, u"DOPO UN ERRORE - reazione tipica e tempo di recupero"_s },
        { u"mentalDecisivi"_s, u"NEI TIRI DECISIVI - comportamenti, segnali corporei, focus"_s },
        { u"mentalReset"_s, u"STRATEGIA DI RESET PREFERITA"_s },
        { u"mentalCue"_s, u"PAROLE CHIAVE / CUE MENTALI"_s },
    };
    return list;
}

const QList<FieldLabel> &smartColumns()
{
    // Each key here is also a column suffix of smartTable through suffixes(). Renaming a key
    // renames the stored cells smart1Obiettivo to smart3Note, while a label can change alone.
    static const QList<FieldLabel> list {
        { u"Obiettivo"_s, u"Obiettivo"_s },
        { u"Misura"_s, u"Misura"_s },
        { u"Scadenza"_s, u"Scadenza"_s },
        { u"Stato"_s, u"Stato"_s },
        { u"Note"_s, u"Note"_s },
    };
    return list;
}

const QList<FieldLabel> &verificationColumns()
{
    // Keys become the suffixes of verificationTable, ver1Data to ver4Prossima; the same holds:
    // labels may change, keys may not.
    static const QList<FieldLabel> list {
        { u"Data"_s, u"Data"_s },
        { u"Focus"_s, u"Focus verifica"_s },
        { u"Risultato"_s, u"Risultato / evidenza"_s },
        { u"Variazione"_s, u"Variazione piano"_s },
        { u"Prossima"_s, u"Prossima verifica"_s },
    };
    return list;
}

const QStringList &performanceIndicators()
{
    static const QStringList list {
        u"Media punteggio / round"_s,
        u"Dispersione / diametro raggruppamento"_s,
        u"Tempo medio sequenza di tiro"_s,
        u"Percentuale routine eseguita correttamente"_s,
    };
    return list;
}

const QStringList &athleteIdentityKeys()
{
    // The eight identity keys in their order, plus annoInizio taken from the sports profile.
    static const QStringList list { keys::nome, keys::cognome, keys::dataNascita, keys::luogoNascita, keys::telefono,
        keys::email, keys::societa, keys::idAtleta, keys::annoInizio };
    return list;
}

const QList<CheckGroup> &checkGroups()
{
    // Each CheckGroupId value has exactly one entry, and the 17 option keys are all distinct,
    // which allCheckKeys relies on to give one flat list. reportLabel differs from editorLabel
    // only for the abbreviations Tradiz. and Internaz.
    static const QList<CheckGroup> list {
        { CheckGroupId::Division, u"division"_s, u"Divisione"_s,
            { { u"divOlimpico"_s, u"Olimpico"_s, u"Olimpico"_s }, { u"divCompound"_s, u"Compound"_s, u"Compound"_s },
                { u"divNudo"_s, u"Arco Nudo"_s, u"Arco Nudo"_s }, { u"divTrad"_s, u"Tradiz."_s, u"Tradizionale"_s } } },
        { CheckGroupId::DominantSide, u"dominantSide"_s, u"Mano / occhio dominante"_s,
            { { u"manoDx"_s, u"Mano DX"_s, u"Mano DX"_s }, { u"manoSx"_s, u"Mano SX"_s, u"Mano SX"_s },
                { u"occhioDx"_s, u"Occhio DX"_s, u"Occhio DX"_s },
                { u"occhioSx"_s, u"Occhio SX"_s, u"Occhio SX"_s } } },
        { CheckGroupId::Level, u"level"_s, u"Livello"_s,
            { { u"livAvv"_s, u"Avviamento"_s, u"Avviamento"_s }, { u"livClub"_s, u"Club"_s, u"Club"_s },
                { u"livReg"_s, u"Regionale"_s, u"Regionale"_s }, { u"livNaz"_s, u"Nazionale"_s, u"Nazionale"_s },
                { u"livInt"_s, u"Internaz."_s, u"Internazionale"_s } } },
        { CheckGroupId::Speciality, u"speciality"_s, u"Specialità prevalente"_s,
            { { u"spIndoor"_s, u"Indoor"_s, u"Indoor"_s }, { u"spOutdoor"_s, u"Outdoor"_s, u"Outdoor"_s },
                { u"spField"_s, u"Field"_s, u"Field"_s }, { u"sp3d"_s, u"3D"_s, u"3D"_s } } },
    };
    return list;
}

const CheckGroup &checkGroup(CheckGroupId id)
{
    // Linear lookup over four groups; every enum value is present, so the loop returns for each.
    for (const CheckGroup &group : checkGroups()) {
        if (group.id == id)
            return group;
    }
    // Reached only by an id missing from the list: a debug build stops at the assertion, and a
    // release build gets the first group, Division.
    Q_ASSERT_X(false, "checkGroup", "a group id without its group");
    return checkGroups().first();
}

const CellTable &indicatorTable()
{
    // Four rows of Ini, Target and Data: 12 keys, met1Ini to met4Data.
    static const CellTable table { u"met"_s, 4, { u"Ini"_s, u"Target"_s, u"Data"_s } };
    return table;
}

const CellTable &priorityTable()
{
    // Three rows of three columns: 9 keys, plan1Area to plan3Azione.
    static const CellTable table { u"plan"_s, 3, { u"Area"_s, u"Obiettivo"_s, u"Azione"_s } };
    return table;
}

namespace {
QStringList suffixes(const QList<FieldLabel> &columns)
{
    // Collects column keys in order, so a table's suffixes are the very strings its editor columns
    // use.
    QStringList out;
    for (const auto &c : columns)
        out << c.key;
    return out;
}
} // namespace

const CellTable &smartTable()
{
    // Three rows by five suffixes gives 15 keys, built on the first call from smartColumns().
    static const CellTable table { u"smart"_s, 3, suffixes(smartColumns()) };
    return table;
}

const CellTable &verificationTable()
{
    // Four rows by five suffixes gives 20 keys.
    static const CellTable table { u"ver"_s, 4, suffixes(verificationColumns()) };
    return table;
}

QString cellKey(const QString &prefix, int row, const QString &suffix)
{
    // No padding and no separator: ("smart", 2, "Note") gives "smart2Note", and ("met", 10, "Ini")
    // would give "met10Ini".
    return prefix + QString::number(row) + suffix;
}

QStringList allCellKeys()
{
    QStringList out;
    // Table by table, row by row, then column: 12 + 9 + 15 + 20 = 56 keys, beginning met1Ini,
    // met1Target, met1Data, met2Ini.
    for (const CellTable *table : { &indicatorTable(), &priorityTable(), &smartTable(), &verificationTable() }) {
        for (int row = 1; row <= table->rows; ++row) {
            for (const auto &suffix : table->suffixes)
                out << cellKey(table->prefix, row, suffix);
        }
    }
    return out;
}

QStringList allEditorFieldKeys()
{
    // Count traced: 2 sheet keys + 8 identity + 7 sports profile + 12 equipment + 4 notes + 6
    // mental prompts + 4 closing keys + 56 cells = 99. Any key added to a list or here changes
    // that total.
    QStringList out { keys::dataScheda, keys::stagione };
    for (const auto &f : identityFields())
        out << f.key;
    for (const auto &f : sportsProfileFields())
        out << f.key;
    for (const auto &f : equipmentItems())
        out << f.key;
    // These four free-text fields belong to no list, so they are added by hand between the
    // equipment and the mental prompts.
    out << keys::notePreliminari << keys::sec2PuntiForza << keys::sec2Errori << keys::sec3Azioni;
    for (const auto &f : mentalProfilePrompts())
        out << f.key;
    out << keys::noteFinali << keys::firmaData << keys::firmaTecnico << keys::firmaAtleta;
    out << allCellKeys();
    return out;
}

QStringList allCheckKeys()
{
    QStringList out;
    // 4 + 4 + 5 + 4 = 17 keys, divOlimpico first and sp3d last.
    for (const auto &group : checkGroups()) {
        for (const auto &option : group.options)
            out << option.key;
    }
    return out;
}

} // namespace velmora
