#pragma once

#include "models/athlete_sheet.h"
#include "services/pdf/pdf_document_theme.h"

namespace velmora::pdf {

// "Scheda di sintesi": one A4 page for the athlete and the family, in the report's template.
// The athlete's name, photo and the sheet's date; the three section radars side by side, each
// with its average and how many items it covers (with an `earlier` sheet: its polygon, the
// average then → now, and a legend); the priorities and the SMART goals with their deadlines;
// the next verification and the technician. Only what the editor shows, in larger print than
// the report, each text cut short where it would push the page past one.
VELMORA_EXPORT void addCardPage(PdfDocument &document, const PdfDocumentTheme &theme, const AthleteSheet &sheet,
    const AthleteSheet *earlier = nullptr);

// "Scheda di sintesi – Rossi Mario – 12/03/2025": the card's title, in its file's properties.
VELMORA_EXPORT QString cardTitle(const AthleteSheet &sheet);

// The technician named on the card and as its author: the sheet's "Tecnico" field, else who
// wrote the sheet.
VELMORA_EXPORT QString cardTechnician(const AthleteSheet &sheet);

// The last date the verification log names for the next check; empty when none.
VELMORA_EXPORT QString nextVerification(const AthleteSheet &sheet);

} // namespace velmora::pdf
