#pragma once

#include "services/pdf/pdf_document.h"
#include "services/pdf/text_block.h"

#include <optional>

namespace velmora::pdf {

// The page template of the report: A4 with its margins, the header, footer and watermark of every
// page, and the text theme. Built once per report.
class VELMORA_EXPORT PdfDocumentTheme {
public:
    struct Init {
        QByteArray appLogo;
        QFont boldFont;
        QString footerNote;
        std::optional<QByteArray> logo;
        QFont regularFont;
        QString season;
        QString sheetDate;
    };
    explicit PdfDocumentTheme(const Init &init);

    const TextTheme &theme() const { return m_theme; }
    const QByteArray &appLogo() const { return m_appLogo; }
    const std::optional<QByteArray> &logo() const { return m_logo; }
    const QString &season() const { return m_season; }
    const QString &sheetDate() const { return m_sheetDate; }
    const QString &footerNote() const { return m_footerNote; }

    static PageFormat pageFormat();
    // Whether `logo` is a picture the header can show: decoded as the header decodes it, and kept,
    // so that the report that follows does not decode it again.
    static bool isReadableLogo(const QByteArray &logo);

    // Organization logo at the left, the season at the right, an amber rule under them.
    // Throws FormatError when the logo is not a decodable image.
    BlockPtr header() const;
    // The sheet date and footer note at the left, "Pagina i / N" at the right, the application mark over them.
    BlockPtr footer(const PageContext &context) const;
    // "VELMORA" turned a quarter clockwise along the left edge of the page.
    BlockPtr watermark() const;

    // "Data scheda: …" and the footer note, the ones not empty, joined with " · ".
    QString footerLeftText() const;

private:
    struct Images;
    const QImage &logoImage() const;
    const QImage &appLogoImage() const;

    TextTheme m_theme;
    QByteArray m_appLogo;
    std::optional<QByteArray> m_logo;
    QString m_season;
    QString m_sheetDate;
    QString m_footerNote;
    // Decoded once and shared by every page, so each image is embedded in the file once.
    std::shared_ptr<Images> m_images;
};

// `bytes` decoded and scaled down to what print needs in a `box` of that many points; a null
// image when they are no picture. The last few are kept: reports one after the other carry
// the same logo.
VELMORA_EXPORT QImage reportImage(const QByteArray &bytes, QSizeF box);

// One page group in the report's template, with the blocks the callback yields as its body.
VELMORA_EXPORT PageGroup documentPage(
    const PdfDocumentTheme &theme, std::function<BlockList(const PageContext &)> content);

} // namespace velmora::pdf
