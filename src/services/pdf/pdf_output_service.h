#pragma once

#include "models/athlete_sheet.h"
#include "platform/platform.h"
#include "services/pdf/pdf_document.h"
#include "services/pdf/report_kind.h"
#include "velmora_export.h"

#include <optional>

namespace velmora {

// Hands the report of a sheet to a file the user picks or to the print dialog. Failures of
// building, writing or printing are thrown; a cancelled dialog is not a failure.
class VELMORA_EXPORT PdfOutputService {
public:
    explicit PdfOutputService(Platform &platform) : m_platform(platform) { }

    // Builds the report and offers to save it under its file name. The path written, or
    // nothing when the user cancelled.
    // With an `earlier` sheet, the report compares with it.
    // A card (`kind`) is saved as "Salva scheda di sintesi", under its own name.
    std::optional<QString> savePdf(const AthleteSheet &sheet, const std::optional<QByteArray> &logo,
        const AthleteSheet *earlier = nullptr, ReportKind kind = ReportKind::Full) const;

    // The two halves of saving, and printing, so that the report can be built away from the
    // dialogs: the report's bytes (a failure, an empty document included, is thrown; no
    // dialog is involved, so it may run on a worker thread)...
    static QByteArray buildReport(const AthleteSheet &sheet, const std::optional<QByteArray> &logo,
        const AthleteSheet *earlier = nullptr, ReportKind kind = ReportKind::Full);
    // ...or its pages, laid out, for the printer (on the thread that prints them: their texts
    // hold fonts of the thread that laid them out)...
    static pdf::PdfDocument layOutReport(const AthleteSheet &sheet, const std::optional<QByteArray> &logo,
        const AthleteSheet *earlier = nullptr, ReportKind kind = ReportKind::Full);
    // ...then the save or print dialog with them, on the user-interface thread. The printer
    // gets the pages painted on it as the file has them: text, not pictures.
    std::optional<QString> saveReport(
        const AthleteSheet &sheet, const QByteArray &report, ReportKind kind = ReportKind::Full) const;
    std::optional<QString> printReport(
        const AthleteSheet &sheet, const pdf::PdfDocument &report, ReportKind kind = ReportKind::Full) const;

private:
    Platform &m_platform;
};

} // namespace velmora
