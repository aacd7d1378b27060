#include "services/pdf/pdf_output_service.h"

#include "models/error.h"
#include "services/pdf/pdf_export_service.h"
#include "services/pdf/pdf_file_name.h"

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// A dialog given no bytes writes nothing and reports nothing: that must not pass for a save.
QByteArray buildReport(const AthleteSheet &sheet, const std::optional<QByteArray> &logo)
{
    QByteArray bytes = PdfExportService().build(sheet, logo);
    if (bytes.isEmpty())
        throw Error(u"il documento generato è vuoto"_s);
    return bytes;
}

} // namespace

std::optional<QString> PdfOutputService::savePdf(const AthleteSheet &sheet, const std::optional<QByteArray> &logo) const
{
    const QByteArray bytes = buildReport(sheet, logo);
    return m_platform.saveFile(u"Salva scheda atleta"_s, pdfExportFileName(sheet), { u"pdf"_s }, bytes);
}

std::optional<QString> PdfOutputService::printPdf(
    const AthleteSheet &sheet, const std::optional<QByteArray> &logo) const
{
    const QByteArray bytes = buildReport(sheet, logo);
    const QString name = pdfExportFileName(sheet);
    if (!m_platform.printPdf(name, bytes))
        return std::nullopt;
    return name;
}

} // namespace velmora
