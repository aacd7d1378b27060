#pragma once

#include "models/athlete_sheet.h"
#include "services/pdf/pdf_document_theme.h"

namespace velmora::pdf {

// Sections 2, 3 and 4: each its table of items, its radar and its extra blocks, one page group each.
// With an `earlier` sheet each table shows its scores too and each radar their polygon.
VELMORA_EXPORT void addAssessmentPages(PdfDocument &document, const PdfDocumentTheme &theme, const AthleteSheet &sheet,
    const AthleteSheet *earlier = nullptr);

} // namespace velmora::pdf
