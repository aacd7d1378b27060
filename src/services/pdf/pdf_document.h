#pragma once

#include "platform/platform.h"

#include "services/pdf/block.h"

#include <QByteArray>
#include <QImage>

#include <functional>

namespace velmora::pdf {

// What a header, footer or content callback knows of its page: its number within the whole
// document (from 1) and the number of pages of the document (0 while it is not known yet).
struct PageContext {
    int pageNumber = 1;
    int pagesCount = 0;
};

struct PageFormat {
    QSizeF size; // points
    Edges margins;
    QRectF textArea() const
    {
        return { margins.left, margins.top, size.width() - margins.horizontal(), size.height() - margins.vertical() };
    }
};

// Content that flows over as many pages as it needs, each page with the same format, a header at
// the top of the text area, a footer at its bottom and a background laid on the whole page.
struct PageGroup {
    PageFormat format;
    std::function<BlockPtr()> header;
    std::function<BlockPtr(const PageContext &)> footer;
    std::function<BlockPtr()> background;
    std::function<BlockList(const PageContext &)> content;
};

// What a reader's "Properties" show of a document; empty values are left out.
struct DocumentInfo {
    QString title;
    QString author;
    QString creator;
};

// A document in two passes: page groups are laid out into pages as they are added; headers,
// footers and backgrounds are built again when the pages are painted, when the page count is known.
// Documents appended to one another keep their own page numbers ("Pagina 2 / 9" of each report
// in a file of many).
class VELMORA_EXPORT PdfDocument final : public PrintSource {
public:
    // Lays the group's content out into new pages. Header and footer are built for every page to
    // measure the room they take; their failures end the call.
    void addPageGroup(PageGroup group);
    // The pages of `other` after these, numbered on their own.
    void append(PdfDocument &&other);

    void setInfo(const DocumentInfo &info) { m_info = info; }
    const DocumentInfo &info() const { return m_info; }

    int pageCount() const override { return int(m_pages.size()); }
    QSizeF pageSize(int index) const;

    // Paints page `index` (from 0) on a painter whose coordinates are device units at deviceDpi.
    void paintPage(QPainter &painter, int index) const;
    // The whole document as a PDF file, with its info (none unless set).
    QByteArray toPdf() const;
    // Pages `first` to `last` on any paged device (a printer), at their full size, by the code
    // that writes the PDF: text stays text. Throws when the device cannot be painted on.
    void paint(QPagedPaintDevice &device, int first, int last) const override;

private:
    // `setLayouts`: each page sets the device's page size (a file; a printer keeps its paper).
    void paintPages(QPagedPaintDevice &device, int first, int last, bool setLayouts) const;

    struct Placed {
        FragmentPtr fragment;
        double y;
        bool clip; // a fragment taller than a whole page that could not be split
    };
    struct Page {
        std::shared_ptr<const PageGroup> group;
        // The first page of the document this page was laid out in, and its number of pages.
        int partStart = 0;
        int partPages = 0;
        double bodyTop = 0;
        double bodyHeight = 0;
        std::vector<Placed> body;
    };

    Page startPage(const std::shared_ptr<const PageGroup> &group) const;
    PageContext contextOf(int index) const;

    std::vector<Page> m_pages;
    // Where the pages of the last appended document start; later groups are numbered with them.
    int m_partStart = 0;
    DocumentInfo m_info;
};

} // namespace velmora::pdf
