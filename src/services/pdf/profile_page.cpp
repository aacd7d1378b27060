/*
 * Builds the report's first page as one page group in the report template: title, section bar,
 * identity pairs, sports profile, equipment pairs and the preliminary-notes box. The sports
 * profile mixes plain fields labelled from sportsProfileFields, check groups shown as their
 * checked options, and a frequency line made from two fields.
 */
#include "services/pdf/profile_page.h"

#include "data/assessment_definitions.h"
#include "services/pdf/basic_blocks.h"
#include "services/pdf/report_blocks.h"

namespace velmora::pdf {

using namespace Qt::StringLiterals;

namespace {

// One label/value pair per field, in the list's order. Empty values are kept, so their cells leave
// room to write in.
QList<LabelledValue> pairs(const AthleteSheet &sheet, const QList<FieldLabel> &fields)
{
    QList<LabelledValue> result;
    for (const auto &field : fields)
        result.append({ field.label, sheet.field(field.key) });
    return result;
}

} // namespace

QString checkedOptions(const AthleteSheet &sheet, const CheckGroup &group)
{
    QStringList labels;
    // Labels follow the group's option order. With nothing checked the result is an empty string,
    // and the cell then shows blank writing room.
    for (const CheckOption &option : group.options) {
        if (sheet.isChecked(option.key))
            labels.append(option.reportLabel);
    }
    return labels.join(u", "_s);
}

void addProfilePage(
    PdfDocument &document, const PdfDocumentTheme &theme, const AthleteSheet &sheet, const AthleteSheet *earlier)
{
    const TextTheme &t = theme.theme();
    // For 3 sessions and 6 hours this gives "3 sessioni/sett. · 6 ore". Empty fields still leave
    // the fixed words in place.
    const QString frequency
        = sheet.field(keys::sessioniSett) + u" sessioni/sett. · "_s + sheet.field(keys::oreSett) + u" ore"_s;
    const QList<FieldLabel> &fields = sportsProfileFields();
    const auto field = [&](const QString &key) {
        return LabelledValue { labelOf(fields, key), sheet.field(key) };
    };
    const auto options = [&](CheckGroupId id) {
        const CheckGroup &group = checkGroup(id);
        return LabelledValue { group.label, checkedOptions(sheet, group) };
    };
    const QList<LabelledValue> profile {
        field(keys::tecnico),
        field(keys::categoria),
        options(CheckGroupId::Division),
        options(CheckGroupId::DominantSide),
        field(keys::annoInizio),
        options(CheckGroupId::Level),
        options(CheckGroupId::Speciality),
        { u"Frequenza allenamenti"_s, frequency },
        field(keys::volume),
        field(keys::obiettivoStagione),
    };
    // The title carries a note only when comparing: the earlier sheet's date as day, month and
    // year.
    BlockList blocks {
        pageTitle(t,
            earlier ? u"Confronto con la scheda del %1"_s.arg(dayMonthYearText(earlier->sheetDate().date()))
                    : QString()),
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
    // The blocks are moved into the callback, which ignores its page context and returns the same
    // list for every page of the group.
    document.addPageGroup(documentPage(theme, [blocks = std::move(blocks)](const PageContext &) { return blocks; }));
}

} // namespace velmora::pdf
