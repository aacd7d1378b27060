#include "services/pdf/pdf_output_service.h"

#include "services/pdf/pdf_file_name.h"
#include "services/pdf/pdf_export_service.h"

namespace velmora {

using namespace Qt::StringLiterals;

void PdfOutputService::savePdf(const AthleteSheet &sheet, const std::optional<QByteArray> &logo) const
{
    const QByteArray bytes = PdfExportService().build(sheet, logo);
    m_platform.saveFile(u"Salva scheda atleta"_s, pdfExportFileName(sheet), { u"pdf"_s }, bytes);
}

void PdfOutputService::printPdf(const AthleteSheet &sheet, const std::optional<QByteArray> &logo) const
{
    const QByteArray bytes = PdfExportService().build(sheet, logo);
    m_platform.printPdf(pdfExportFileName(sheet), bytes);
}

} // namespace velmora
