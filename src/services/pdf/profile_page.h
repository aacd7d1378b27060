#pragma once

#include "models/athlete_sheet.h"
#include "services/pdf/pdf_document_theme.h"

namespace velmora::pdf {

// The report title, the athlete's identity, sports profile and equipment, and the preliminary notes.
VELMORA_EXPORT void addProfilePage(PdfDocument &document, const PdfDocumentTheme &theme, const AthleteSheet &sheet);

// The report labels of the set options among `entries` ("checkKey:Label"), in list order, joined
// with ", ".
VELMORA_EXPORT QString checked(const AthleteSheet &sheet, const QStringList &entries);

} // namespace velmora::pdf
