/*
 * Turns page groups into pages and paints them. addPageGroup lays each content block out and
 * places its fragments on pages, splitting them at each page's end. Every Page keeps its group, so
 * paintPage builds the background, header and footer again with the final page numbers. toPdf
 * writes every page through QPdfWriter and then adds the author with appendDocumentInfo; paint
 * sends pages to another device. m_partStart, with each page's partStart and partPages, keeps page
 * numbering separate for every appended document.
 */
#include "services/pdf/pdf_document.h"

#include "models/error.h"
#include "services/pdf/document_info.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <algorithm>

namespace velmora::pdf {

PdfDocument::Page PdfDocument::startPage(const std::shared_ptr<const PageGroup> &group) const
{
    const QRectF area = group->format.textArea();
    // The footer is measured with the page's number within its part and a count of 0, since the
    // total is not known until the whole part is laid out.
    const PageContext context { pageCount() - m_partStart + 1, 0 };
    const double headerHeight = group->header ? group->header()->layout(area.width())->height() : 0;
    const double footerHeight = group->footer ? group->footer(context)->layout(area.width())->height() : 0;
    Page page;
    page.group = group;
    page.partStart = m_partStart;
    page.bodyTop = area.top() + headerHeight;
    // The body is clamped to 0 when the header and footer take more than the text area.
    page.bodyHeight = std::max(0.0, area.height() - headerHeight - footerHeight);
    return page;
}

void PdfDocument::addPageGroup(PageGroup pageGroup)
{
    const auto group = std::make_shared<const PageGroup>(std::move(pageGroup));
    const double width = group->format.textArea().width();
    const BlockList blocks
        = group->content ? group->content(PageContext { pageCount() - m_partStart + 1, 0 }) : BlockList {};

    Page page = startPage(group);
    double y = 0;
    auto nextPage = [&] {
        m_pages.push_back(std::move(page));
        page = startPage(group);
        y = 0;
    };
    for (const auto &block : blocks) {
        // A break starts a new page only when the current one has something, so repeated breaks,
        // or a break at the top, add no empty page.
        if (block->isPageBreak()) {
            if (!page.body.empty())
                nextPage();
            continue;
        }
        FragmentPtr fragment = block->layout(block->naturalWidth(width));
        while (fragment) {
            const double room = page.bodyHeight - y;
            // The tolerance lets a fragment that fits up to rounding stay on the page.
            if (fragment->height() <= room + tolerance) {
                page.body.push_back({ fragment, y, false });
                y += fragment->height();
                break;
            }
            const bool atTop = page.body.empty();
            const Split parts = fragment->split({ room, page.bodyHeight, atTop });
            if (parts.head) {
                // A head taller than the room left is drawn clipped to the body.
                page.body.push_back({ parts.head, y, parts.head->height() > room + tolerance });
            } else if (atTop && parts.tail) {
                // Cannot be divided and taller than a whole page: shown cut at the page's end.
                page.body.push_back({ fragment, y, true });
                // The page is marked full, so the next block starts on a new page.
                y = page.bodyHeight;
                break;
            }
            // When the fragment cannot go here, the split returns it whole as the tail, and it
            // moves to a new page.
            fragment = parts.tail;
            nextPage();
        }
    }
    // The last page is kept even when its body is empty.
    m_pages.push_back(std::move(page));
    // Every page of the current part gets the part's new total, including pages from earlier
    // groups of the same part.
    const int partPages = pageCount() - m_partStart;
    for (size_t i = size_t(m_partStart); i < m_pages.size(); ++i)
        m_pages[i].partPages = partPages;
}

void PdfDocument::append(PdfDocument &&other)
{
    const int start = pageCount();
    for (Page &page : other.m_pages) {
        // Shifting partStart keeps each appended page numbered within its own document.
        page.partStart += start;
        m_pages.push_back(std::move(page));
    }
    other.m_pages.clear();
    // Groups added later continue the numbering of the last part appended.
    m_partStart = std::max(start, other.m_partStart + start);
}

PageContext PdfDocument::contextOf(int index) const
{
    const Page &page = m_pages.at(size_t(index));
    // For example, index 5 in a part starting at index 3 is page 3.
    return { index - page.partStart + 1, page.partPages };
}

QSizeF PdfDocument::pageSize(int index) const
{
    return m_pages.at(size_t(index)).group->format.size;
}

void PdfDocument::paintPage(QPainter &painter, int index) const
{
    const Page &page = m_pages.at(size_t(index));
    const PageGroup &group = *page.group;
    const QRectF area = group.format.textArea();
    const Canvas canvas(painter);
    const PageContext context = contextOf(index);

    // The background is laid out at the full page width from the page's corner; the header and
    // body use the text area.
    if (group.background)
        group.background()->layout(group.format.size.width())->paint(canvas, QPointF(0, 0));
    if (group.header)
        group.header()->layout(area.width())->paint(canvas, area.topLeft());
    for (const auto &placed : page.body) {
        const QPointF at(area.left(), page.bodyTop + placed.y);
        if (placed.clip) {
            painter.save();
            // The clip is the body's rectangle, converted to device units.
            painter.setClipRect(Canvas::toDevice(QRectF(area.left(), page.bodyTop, area.width(), page.bodyHeight)));
            placed.fragment->paint(canvas, at);
            painter.restore();
        } else {
            placed.fragment->paint(canvas, at);
        }
    }
    if (group.footer) {
        const FragmentPtr footer = group.footer(context)->layout(area.width());
        footer->paint(canvas, QPointF(area.left(), area.bottom() - footer->height()));
    }
}

QByteArray PdfDocument::toPdf() const
{
    QByteArray bytes;
    bytes.reserve(1 << 19); // a report is a few hundred kilobytes
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(int(deviceDpi));
        writer.setCreator(m_info.creator);
        writer.setTitle(m_info.title);
        if (!m_pages.empty())
            paintPages(writer, 0, pageCount() - 1, true);
    }
    // Qt's writer has no author: a reader finds it in the info that follows.
    if (!m_info.author.isEmpty())
        appendDocumentInfo(bytes, m_info.title, m_info.author, m_info.creator);
    return bytes;
}

void PdfDocument::paint(QPagedPaintDevice &device, int first, int last) const
{
    paintPages(device, std::clamp(first, 0, pageCount() - 1), std::clamp(last, 0, pageCount() - 1), false);
}

void PdfDocument::paintPages(QPagedPaintDevice &device, int first, int last, bool setLayouts) const
{
    const auto layoutFor = [](const QSizeF &size) {
        return QPageLayout(QPageSize(size, QPageSize::Point), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    };
    if (setLayouts)
        device.setPageLayout(layoutFor(pageSize(first)));
    QPainter painter;
    if (!painter.begin(&device))
        throw Error(QStringLiteral("impossibile avviare la stampa"));
    // Pages are painted in units of deviceDpi; a device of another resolution (a printer) gets
    // them scaled, and the texts, whose fonts were resolved at deviceDpi, scale with them.
    const double scale = device.logicalDpiX() / deviceDpi;
    for (int i = first; i <= last; ++i) {
        if (i > first) {
            // The layout is set again only when a page's size differs from the one before it.
            if (setLayouts && pageSize(i) != pageSize(i - 1))
                device.setPageLayout(layoutFor(pageSize(i)));
            device.newPage();
        }
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, i);
        painter.restore();
    }
    painter.end();
}

} // namespace velmora::pdf
