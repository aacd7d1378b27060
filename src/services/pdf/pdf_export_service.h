#pragma once

#include "models/athlete_sheet.h"
#include "services/pdf/pdf_document.h"
#include "services/pdf/report_kind.h"
#include "velmora_export.h"

#include <optional>

namespace velmora {

// Renders one sheet as the A4 athlete report or its card. Keeps nothing between calls; needs a
// QGuiApplication (fonts). Failures are thrown: a logo that is not an image is a FormatError.
class VELMORA_EXPORT PdfExportService {
public:
    // The complete PDF file. `logo` is the organization logo printed in every header, if any.
    // With an `earlier` sheet of the athlete, the report compares the sheet with it.
    QByteArray build(const AthleteSheet &sheet, const std::optional<QByteArray> &logo,
        const AthleteSheet *earlier = nullptr, ReportKind kind = ReportKind::Full) const;

    // The report laid out into pages, before it is serialised. The full report carries no
    // metadata; the card its title, the technician as author and "Velmora" as creator.
    pdf::PdfDocument buildDocument(const AthleteSheet &sheet, const std::optional<QByteArray> &logo,
        const AthleteSheet *earlier = nullptr, ReportKind kind = ReportKind::Full) const;
};

} // namespace velmora
