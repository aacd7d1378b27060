#include "services/pdf/profile_page.h"

#include "data/assessment_definitions.h"
#include "services/pdf/basic_blocks.h"
#include "services/pdf/report_blocks.h"

namespace velmora::pdf {

using namespace Qt::StringLiterals;

namespace {

// The entries of one option group, as "checkKey:report label".
QStringList optionEntries(const QString &groupLabel)
{
    QStringList entries;
    for (const auto &group : checkGroups()) {
        if (group.label != groupLabel)
            continue;
        for (const auto &option : group.options)
            entries.append(option.key + u':' + option.reportLabel);
    }
    return entries;
}

QList<LabelledValue> pairs(const AthleteSheet &sheet, const QList<FieldLabel> &fields)
{
    QList<LabelledValue> result;
    for (const auto &field : fields)
        result.append({ field.label, sheet.field(field.key) });
    return result;
}

} // namespace

QString checked(const AthleteSheet &sheet, const QStringList &entries)
{
    QStringList labels;
    for (const auto &entry : entries) {
        const qsizetype colon = entry.indexOf(u':');
        if (colon >= 0 && sheet.isChecked(entry.left(colon)))
            labels.append(entry.mid(entry.lastIndexOf(u':') + 1));
    }
    return labels.join(u", "_s);
}

void addProfilePage(PdfDocument &document, const PdfDocumentTheme &theme, const AthleteSheet &sheet)
{
    const TextTheme &t = theme.theme();
    const QString frequency
        = sheet.field(keys::sessioniSett) + u" sessioni/sett. · "_s + sheet.field(keys::oreSett) + u" ore"_s;
    const QList<LabelledValue> profile {
        { u"Tecnico di riferimento"_s, sheet.field(keys::tecnico) },
        { u"Categoria / Classe"_s, sheet.field(keys::categoria) },
        { u"Divisione"_s, checked(sheet, optionEntries(u"Divisione"_s)) },
        { u"Mano / occhio dominante"_s, checked(sheet, optionEntries(u"Mano / occhio dominante"_s)) },
        { u"Anno inizio attività"_s, sheet.field(keys::annoInizio) },
        { u"Livello"_s, checked(sheet, optionEntries(u"Livello"_s)) },
        { u"Specialità prevalente"_s, checked(sheet, optionEntries(u"Specialità prevalente"_s)) },
        { u"Frequenza allenamenti"_s, frequency },
        { u"Volume medio - frecce / settimana"_s, sheet.field(keys::volume) },
        { u"Obiettivo principale della stagione"_s, sheet.field(keys::obiettivoStagione) },
    };
    const BlockList blocks {
        pageTitle(t),
        sectionBar(t, sectionTitle(1)),
        spacer(7),
        twoColumns(t, pairs(sheet, identityFields())),
        subTitle(t, u"Profilo sportivo"_s),
        twoColumns(t, profile),
        subTitle(t, u"Configurazione attrezzatura di riferimento"_s),
        twoColumns(t, pairs(sheet, equipmentItems())),
        textBox(t, u"Note preliminari / limitazioni / elementi da tenere sotto osservazione"_s,
            sheet.field(keys::notePreliminari)),
    };
    document.addPageGroup(documentPage(theme, [blocks](const PageContext &) { return blocks; }));
}

} // namespace velmora::pdf
