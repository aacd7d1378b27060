#pragma once

#include "data/assessment_definitions.h"
#include "models/athlete_sheet.h"
#include "services/pdf/pdf_document_theme.h"

namespace velmora::pdf {

// The report title, the athlete's identity, sports profile and equipment, and the preliminary notes;
// under the title, the date of the `earlier` sheet the report compares with, if any.
VELMORA_EXPORT void addProfilePage(PdfDocument &document, const PdfDocumentTheme &theme, const AthleteSheet &sheet,
    const AthleteSheet *earlier = nullptr);

// The report labels of the group's options set on the sheet, in the group's order, joined
// with ", ".
VELMORA_EXPORT QString checkedOptions(const AthleteSheet &sheet, const CheckGroup &group);

} // namespace velmora::pdf
