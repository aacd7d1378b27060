#include "services/pdf/pdf_document_theme.h"

#include "images/image_reader.h"
#include "models/error.h"
#include "services/pdf/basic_blocks.h"
#include "services/pdf/flex_blocks.h"
#include "services/pdf/report_palette.h"

#include <QImage>
#include <QMutex>

#include <deque>

namespace velmora::pdf {

using namespace Qt::StringLiterals;

namespace {

// Images are drawn a few centimetres wide at most: more pixels than print needs only slow the
// report down and swell the file.
constexpr double imagePixelsPerPoint = 300.0 / 72.0;

} // namespace

QImage reportImage(const QByteArray &bytes, QSizeF box)
{
    // Reports made one after the other carry the same logo: decoding a large one costs more than
    // laying out the whole report, so the last few decoded images are kept, like the faces.
    struct Decoded {
        QByteArray bytes;
        QSizeF box;
        QImage image;
    };
    static QMutex mutex;
    static std::deque<Decoded> recent;
    const QMutexLocker lock(&mutex);
    for (const auto &entry : recent) {
        if (entry.box == box && entry.bytes == bytes)
            return entry.image;
    }
    const QSize limit = (box * imagePixelsPerPoint).toSize();
    QImage image = images::read(bytes, std::max(limit.width(), limit.height()));
    if (image.isNull())
        return image;
    if (image.width() > limit.width() || image.height() > limit.height())
        image = image.scaled(limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    recent.push_front({ bytes, box, image });
    if (recent.size() > 4)
        recent.pop_back();
    return image;
}

namespace {

constexpr double logoSide = 38;
constexpr double seasonWidth = 150;
constexpr double ruleBand = 16;
constexpr double markBelowFooter = 32;

} // namespace

struct PdfDocumentTheme::Images {
    std::optional<QImage> logo;
    std::optional<QImage> appLogo;
};

PdfDocumentTheme::PdfDocumentTheme(const Init &init) :
    m_theme(init.regularFont, init.boldFont),
    m_appLogo(init.appLogo),
    m_logo(init.logo),
    m_season(init.season),
    m_sheetDate(init.sheetDate),
    m_footerNote(init.footerNote),
    m_images(std::make_shared<Images>())
{
}

PageFormat PdfDocumentTheme::pageFormat()
{
    // ISO A4 in points; the template's own margins replace the format's default 2 cm.
    return { QSizeF(595.275590551181, 841.8897637795275), Edges { 38, 28, 38, 32 } };
}

bool PdfDocumentTheme::isReadableLogo(const QByteArray &logo)
{
    return !reportImage(logo, QSizeF(logoSide, logoSide)).isNull();
}

const QImage &PdfDocumentTheme::logoImage() const
{
    if (!m_images->logo)
        m_images->logo = m_logo ? reportImage(*m_logo, QSizeF(logoSide, logoSide)) : QImage();
    return *m_images->logo;
}

const QImage &PdfDocumentTheme::appLogoImage() const
{
    if (!m_images->appLogo) {
        m_images->appLogo = reportImage(m_appLogo, QSizeF(pageFormat().size.width(), 60));
        if (m_images->appLogo->isNull())
            throw FormatError(u"Il marchio dell’applicazione non è un’immagine leggibile"_s);
    }
    return *m_images->appLogo;
}

BlockPtr PdfDocumentTheme::header() const
{
    // A stored logo that is no picture leaves the box empty, as no logo does, rather than
    // failing every report until another logo is chosen.
    const BlockPtr logoBox = !logoImage().isNull() ? imageBox(QSizeF(logoSide, logoSide), logoImage())
                                                   : box({ .width = logoSide, .height = logoSide });
    const BlockPtr season = box({ .width = seasonWidth },
        text(m_theme, u"Stagione: "_s + m_season, { .size = 9, .align = Qt::AlignRight, .maxLines = 3 }));
    const BlockPtr row = std::make_shared<RowBlock>(
        std::vector<RowBlock::Item> { { logoBox }, { box({}), 1 }, { season } }, Qt::AlignVCenter);
    const double width = pageFormat().textArea().width();
    const BlockPtr rule
        = std::make_shared<CustomBlock>(QSizeF(width, ruleBand), [](const Canvas &canvas, const QRectF &area) {
              canvas.fillRect(QRectF(area.left(), area.center().y() - 0.5, area.width(), 1), palette::amber);
          });
    return column({ row, rule }, true, true);
}

QString PdfDocumentTheme::footerLeftText() const
{
    QStringList parts;
    if (!m_sheetDate.isEmpty())
        parts.append(u"Data scheda: "_s + m_sheetDate);
    if (!m_footerNote.isEmpty())
        parts.append(m_footerNote);
    return parts.join(u" · "_s);
}

BlockPtr PdfDocumentTheme::footer(const PageContext &context) const
{
    const TextStyle style { .size = 7, .colour = palette::grey };
    TextStyle rightStyle = style;
    rightStyle.align = Qt::AlignRight;
    const QString pageText = u"Pagina %1 / %2"_s.arg(context.pageNumber).arg(context.pagesCount);
    const BlockPtr right = text(m_theme, pageText, rightStyle);
    // Room for any page number, so the left text wraps the same way on every page and in both passes.
    const double reserve = std::max(
        right->naturalWidth(unbounded), text(m_theme, u"Pagina 9999 / 9999"_s, style)->naturalWidth(unbounded));
    TextStyle leftStyle = style;
    leftStyle.maxLines = 2;
    const BlockPtr row
        = std::make_shared<RowBlock>(std::vector<RowBlock::Item> { { text(m_theme, footerLeftText(), leftStyle), 1 },
                                         { box({ .width = reserve }, right) } },
            Qt::AlignTop);
    return std::make_shared<OverlayImageBlock>(row, appLogoImage(), markBelowFooter);
}

BlockPtr PdfDocumentTheme::watermark() const
{
    const PageFormat format = pageFormat();
    const BlockPtr word = text(m_theme, u"VELMORA"_s, { .size = 14, .bold = true, .colour = palette::navy });
    return std::make_shared<CustomBlock>(format.size, [word](const Canvas &canvas, const QRectF &page) {
        const FragmentPtr laid = word->layout(word->naturalWidth(unbounded));
        QPainter &painter = canvas.painter();
        painter.setOpacity(0.22);
        // Centred on the page, then moved left to 14 pt from its left edge.
        painter.translate(Canvas::toDevice(QPointF(page.left() + 14, page.center().y())));
        painter.rotate(90);
        laid->paint(canvas, QPointF(-laid->width() / 2, -laid->height() / 2));
    });
}

PageGroup documentPage(const PdfDocumentTheme &theme, std::function<BlockList(const PageContext &)> content)
{
    const auto shared = std::make_shared<const PdfDocumentTheme>(theme);
    return PageGroup {
        .format = PdfDocumentTheme::pageFormat(),
        .header = [shared] { return shared->header(); },
        .footer = [shared](const PageContext &context) { return shared->footer(context); },
        .background = [shared] { return shared->watermark(); },
        .content = std::move(content),
    };
}

} // namespace velmora::pdf
