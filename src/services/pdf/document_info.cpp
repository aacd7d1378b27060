/*
 * Adds an incremental update to a finished PDF: a new info object, a cross-reference section for
 * it alone, and a trailer that points back to the previous section through /Prev.
 * appendDocumentInfo reads /Size, /Root and the old /Info from the last trailer, and the previous
 * section's offset after the last startxref, using numberAfter. It copies the old /Producer and
 * /CreationDate lines with keptEntry. The new object takes the number /Size, so the new trailer's
 * /Size is one more.
 */
#include "services/pdf/document_info.h"

#include <optional>

namespace velmora::pdf {

namespace {

// The number after `key` in `text` from `from` on, e.g. "/Size 74".
std::optional<qint64> numberAfter(const QByteArray &text, const QByteArray &key, qsizetype from)
{
    const qsizetype at = text.indexOf(key, from);
    if (at < 0)
        return std::nullopt;
    // Spaces and line breaks may stand between the key and its number.
    qsizetype i = at + key.size();
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    const qsizetype start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    // No digits after the key, as in "/Size R", gives no number.
    if (i == start)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.mid(start, i - start).toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// The line of `key` in the old info dictionary, as written, or nothing.
QByteArray keptEntry(const QByteArray &info, const QByteArray &key, const QByteArray &next)
{
    // Matching only after a newline finds the key at the start of a line, not inside another
    // value.
    const qsizetype at = info.indexOf('\n' + key);
    if (at < 0)
        return {};
    // With `next`, the entry runs up to the line starting with `next`, so a value spread over
    // lines stays whole. It is dropped when that line is not found after it.
    const qsizetype end = next.isEmpty() ? info.indexOf('\n', at + 1) : info.indexOf('\n' + next, at + 1);
    // The leading newline is skipped and one is added at the end, so the entry is a whole line
    // ready to append.
    return end < 0 ? QByteArray() : info.mid(at + 1, end - at - 1) + '\n';
}

} // namespace

QByteArray pdfTextString(const QString &text)
{
    // For example "Ab" becomes "<FEFF00410062>". Each QChar is one UTF-16 unit, so characters
    // outside the BMP come out as their two surrogate units.
    QByteArray bytes("<FEFF");
    for (const QChar c : text)
        bytes += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return bytes + '>';
}

void appendDocumentInfo(QByteArray &pdf, const QString &title, const QString &author, const QString &creator)
{
    // The last trailer and startxref are used, so a file already updated is read at its newest
    // section.
    const qsizetype trailer = pdf.lastIndexOf("trailer");
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (trailer < 0 || startxref < trailer)
        return;
    const std::optional<qint64> size = numberAfter(pdf, "/Size", trailer);
    const std::optional<qint64> root = numberAfter(pdf, "/Root", trailer);
    const std::optional<qint64> oldInfo = numberAfter(pdf, "/Info", trailer);
    // The old startxref offset becomes /Prev, linking the new section to the old one.
    const std::optional<qint64> previous = numberAfter(pdf, "startxref", startxref);
    if (!size || !root || !previous)
        return;

    QByteArray kept;
    if (oldInfo) {
        // Searching for "\nN 0 obj" keeps object 4 from matching inside "14 0 obj".
        const qsizetype object = pdf.indexOf('\n' + QByteArray::number(*oldInfo) + " 0 obj");
        const qsizetype end = object < 0 ? -1 : pdf.indexOf("endobj", object);
        if (end > object) {
            const QByteArray info = pdf.mid(object, end - object);
            kept = keptEntry(info, "/Producer ", "/CreationDate ") + keptEntry(info, "/CreationDate ", {});
        }
    }
    if (!pdf.endsWith('\n'))
        pdf += '\n';
    // /Size is one more than the highest object number, so it is the first free number.
    const qint64 number = *size;
    const qsizetype objectAt = pdf.size();
    pdf += QByteArray::number(number) + " 0 obj\n<<\n";
    if (!title.isEmpty())
        pdf += "/Title " + pdfTextString(title) + '\n';
    if (!author.isEmpty())
        pdf += "/Author " + pdfTextString(author) + '\n';
    if (!creator.isEmpty())
        pdf += "/Creator " + pdfTextString(creator) + '\n';
    pdf += kept;
    pdf += ">>\nendobj\n";
    // This is the offset of the "xref" keyword, written after startxref below.
    const qsizetype xrefAt = pdf.size();
    // Each entry is exactly 20 bytes: ten digits, five digits, the kind, then space and newline.
    pdf += "xref\n0 1\n0000000000 65535 f \n" + QByteArray::number(number) + " 1\n"
        + QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<<\n/Size " + QByteArray::number(number + 1) + "\n/Info " + QByteArray::number(number)
        + " 0 R\n/Root " + QByteArray::number(*root) + " 0 R\n/Prev " + QByteArray::number(*previous) + "\n>>\n";
    pdf += "startxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
}

} // namespace velmora::pdf
