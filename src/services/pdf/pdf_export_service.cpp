/*
 * Turns one athlete sheet into a laid-out PDF document, or into its bytes. buildDocument reads the
 * application mark from the resources and builds a single page theme from the report fonts and the
 * sheet's footer note, season and date. It then adds pages to the document in call order: the card
 * page alone, or the profile, assessment and work-plan pages. build only serialises what
 * buildDocument returns.
 */
#include "services/pdf/pdf_export_service.h"

#include "data/assessment_definitions.h"
#include "models/error.h"
#include "services/pdf/assessment_pages.h"
#include "services/pdf/card_page.h"
#include "services/pdf/profile_page.h"
#include "services/pdf/report_fonts.h"
#include "services/pdf/work_plan_page.h"

#include <QFile>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

QByteArray applicationMark()
{
    // The mark is read from the resources on each call. A resource that cannot be opened is thrown
    // as an Error carrying the file's reason, instead of giving the header empty bytes.
    QFile file(u":/assets/icons/image.png"_s);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(u"Impossibile caricare l’immagine assets/icons/image.png: %1"_s.arg(file.errorString()));
    return file.readAll();
}

} // namespace

pdf::PdfDocument PdfExportService::buildDocument(const AthleteSheet &sheet, const std::optional<QByteArray> &logo,
    const AthleteSheet *earlier, ReportKind kind) const
{
    const QByteArray appLogo = applicationMark();
    const pdf::ReportFaces &faces = pdf::reportFaces();
    const pdf::PdfDocumentTheme theme({
        .appLogo = appLogo,
        .boldFont = faces.bold,
        .footerNote = sheet.field(keys::footerNote),
        .logo = logo,
        .regularFont = faces.regular,
        .season = sheet.field(keys::stagione),
        .sheetDate = sheet.field(keys::dataScheda),
    });
    pdf::PdfDocument document;
    // The card returns early with its metadata set. The full report falls through and never calls
    // setInfo.
    if (kind == ReportKind::Card) {
        pdf::addCardPage(document, theme, sheet, earlier);
        document.setInfo(
            { .title = pdf::cardTitle(sheet), .author = pdf::cardTechnician(sheet), .creator = u"Velmora"_s });
        return document;
    }
    // The order of these calls is the order of the pages: profile, then assessments, then work
    // plan.
    pdf::addProfilePage(document, theme, sheet, earlier);
    pdf::addAssessmentPages(document, theme, sheet, earlier);
    pdf::addWorkPlanPage(document, theme, sheet);
    return document;
}

QByteArray PdfExportService::build(const AthleteSheet &sheet, const std::optional<QByteArray> &logo,
    const AthleteSheet *earlier, ReportKind kind) const
{
    return buildDocument(sheet, logo, earlier, kind).toPdf();
}

} // namespace velmora
