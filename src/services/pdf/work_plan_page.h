#pragma once

#include "models/athlete_sheet.h"
#include "services/pdf/pdf_document_theme.h"

namespace velmora::pdf {

// Section 5: priorities, SMART goals, verification log, final notes and signatures.
VELMORA_EXPORT void addWorkPlanPage(PdfDocument &document, const PdfDocumentTheme &theme, const AthleteSheet &sheet);

} // namespace velmora::pdf
