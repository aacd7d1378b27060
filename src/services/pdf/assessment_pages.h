#pragma once

#include "models/athlete_sheet.h"
#include "services/pdf/pdf_document_theme.h"

namespace velmora::pdf {

// Sections 2, 3 and 4: each its table of items, its radar and its extra blocks, one page group each.
VELMORA_EXPORT void addAssessmentPages(PdfDocument &document, const PdfDocumentTheme &theme, const AthleteSheet &sheet);

} // namespace velmora::pdf
