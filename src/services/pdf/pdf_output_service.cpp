/*
 * Splits saving and printing into building the report and showing a platform dialog. buildReport
 * and layOutReport create a fresh PdfExportService on each call and throw when the result is
 * empty. saveReport and printReport name the report with pdfExportFileName and hand it to the
 * platform. savePdf chains buildReport and saveReport on one thread.
 */
#include "services/pdf/pdf_output_service.h"

#include "models/error.h"
#include "services/pdf/pdf_export_service.h"
#include "services/pdf/pdf_file_name.h"

namespace velmora {

using namespace Qt::StringLiterals;

QByteArray PdfOutputService::buildReport(
    const AthleteSheet &sheet, const std::optional<QByteArray> &logo, const AthleteSheet *earlier, ReportKind kind)
{
    QByteArray bytes = PdfExportService().build(sheet, logo, earlier, kind);
    // A dialog given no bytes writes nothing and reports nothing: that must not pass for a save.
    if (bytes.isEmpty())
        throw Error(u"il documento generato è vuoto"_s);
    return bytes;
}

std::optional<QString> PdfOutputService::saveReport(
    const AthleteSheet &sheet, const QByteArray &report, ReportKind kind) const
{
    return m_platform.saveFile(kind == ReportKind::Card ? u"Salva scheda di sintesi"_s : u"Salva scheda atleta"_s,
        pdfExportFileName(sheet, kind), { u"pdf"_s }, report);
}

pdf::PdfDocument PdfOutputService::layOutReport(
    const AthleteSheet &sheet, const std::optional<QByteArray> &logo, const AthleteSheet *earlier, ReportKind kind)
{
    pdf::PdfDocument document = PdfExportService().buildDocument(sheet, logo, earlier, kind);
    // A document with no pages is thrown just as empty bytes are in buildReport, so printing
    // nothing cannot look like a finished print.
    if (document.pageCount() == 0)
        throw Error(u"il documento generato è vuoto"_s);
    return document;
}

std::optional<QString> PdfOutputService::printReport(
    const AthleteSheet &sheet, const pdf::PdfDocument &report, ReportKind kind) const
{
    const QString name = pdfExportFileName(sheet, kind);
    // A false from the platform is returned as nullopt. Otherwise the caller gets the suggested
    // file name, not a path.
    if (!m_platform.print(name, report))
        return std::nullopt;
    return name;
}

std::optional<QString> PdfOutputService::savePdf(const AthleteSheet &sheet, const std::optional<QByteArray> &logo,
    const AthleteSheet *earlier, ReportKind kind) const
{
    return saveReport(sheet, buildReport(sheet, logo, earlier, kind), kind);
}

} // namespace velmora
