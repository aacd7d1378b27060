#include "services/pdf/pdf_output_service.h"

#include "models/error.h"
#include "services/pdf/pdf_export_service.h"
#include "services/pdf/pdf_file_name.h"

namespace velmora {

using namespace Qt::StringLiterals;

QByteArray PdfOutputService::buildReport(
    const AthleteSheet &sheet, const std::optional<QByteArray> &logo, const AthleteSheet *earlier)
{
    QByteArray bytes = PdfExportService().build(sheet, logo, earlier);
    // A dialog given no bytes writes nothing and reports nothing: that must not pass for a save.
    if (bytes.isEmpty())
        throw Error(u"il documento generato è vuoto"_s);
    return bytes;
}

std::optional<QString> PdfOutputService::saveReport(const AthleteSheet &sheet, const QByteArray &report) const
{
    return m_platform.saveFile(u"Salva scheda atleta"_s, pdfExportFileName(sheet), { u"pdf"_s }, report);
}

pdf::PdfDocument PdfOutputService::layOutReport(
    const AthleteSheet &sheet, const std::optional<QByteArray> &logo, const AthleteSheet *earlier)
{
    pdf::PdfDocument document = PdfExportService().buildDocument(sheet, logo, earlier);
    if (document.pageCount() == 0)
        throw Error(u"il documento generato è vuoto"_s);
    return document;
}

std::optional<QString> PdfOutputService::printReport(const AthleteSheet &sheet, const pdf::PdfDocument &report) const
{
    const QString name = pdfExportFileName(sheet);
    if (!m_platform.print(name, report))
        return std::nullopt;
    return name;
}

std::optional<QString> PdfOutputService::savePdf(
    const AthleteSheet &sheet, const std::optional<QByteArray> &logo, const AthleteSheet *earlier) const
{
    return saveReport(sheet, buildReport(sheet, logo, earlier));
}

} // namespace velmora
