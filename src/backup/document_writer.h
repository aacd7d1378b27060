#pragma once

#include "velmora_export.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <functional>
#include <string_view>

namespace velmora::backup {

// Writes the JSON text of a backup document compactly, characters outside ASCII as themselves,
// in pieces of about `pieceSize` bytes handed to a sink as they fill: `{"format":1`, then each
// table as an array of row objects, a BLOB as an object whose `bytes` is its Base64. Memory
// stays one piece, whatever the size of the document or of a photo.
class VELMORA_EXPORT DocumentWriter final {
public:
    // Receives each piece; may take its bytes, leaving another buffer in their place.
    using Sink = std::function<void(QByteArray &piece)>;

    explicit DocumentWriter(Sink sink, qsizetype pieceSize = qsizetype(4) << 20);

    void beginTable(std::string_view name);
    void beginRow();
    // The name of the row's next member.
    void member(std::string_view name);
    // Throws Error when the text is not valid UTF-8: the database holds something no backup
    // could carry.
    void text(std::string_view utf8);
    void integer(std::int64_t value);
    void real(double value);
    void null();
    void blob(QByteArrayView bytes);
    void endRow();
    void endTable();
    // Closes the document and hands over the last piece.
    void finish();

private:
    void append(std::string_view bytes);
    void string(std::string_view utf8);
    void flushIfFull();
    void flush();

    Sink m_sink;
    qsizetype m_pieceSize;
    QByteArray m_buffer;
    bool m_firstRow = true;
    bool m_firstMember = true;
};

} // namespace velmora::backup
