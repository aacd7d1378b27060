#pragma once

#include "velmora_export.h"

#include <QByteArray>
#include <QString>

namespace velmora::pdf {

// Gives the PDF file `pdf`, as Qt's writer makes it, a new info dictionary with `title`,
// `author` and `creator` (empty ones left out), keeping the producer and the creation date:
// an incremental update after the file's end, which every reader applies. Qt's writer cannot
// name an author. Leaves a file it does not recognise unchanged.
VELMORA_EXPORT void appendDocumentInfo(
    QByteArray &pdf, const QString &title, const QString &author, const QString &creator);

// `text` as a PDF string: UTF-16BE with its byte-order mark, in hexadecimal.
VELMORA_EXPORT QByteArray pdfTextString(const QString &text);

} // namespace velmora::pdf
