#pragma once

#include "backup/document_row.h"
#include "backup/utf8_validator.h"
#include "velmora_export.h"

#include <QByteArrayView>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::backup {

// What a reader hands over of a document: its table members and their elements, as they come.
class VELMORA_EXPORT DocumentVisitor {
public:
    virtual ~DocumentVisitor();
    // A member named after a table; `isArray` false when its value is not an array.
    virtual void table(std::string_view name, bool isArray) = 0;
    // An element of a table's array: `row` when it is an object, nullptr when it is not. The
    // row is valid until the next call.
    virtual void element(std::string_view table, const Row *row) = 0;
};

// Reads the JSON text of a backup document handed over in pieces, with memory for one row at a
// time: a photo is the largest thing it holds. Members that are not tables or `format` are
// skipped without being kept. The document's shape beyond that (which tables, which elements) is
// the visitor's to judge, so that a visitor never throws and a later fault of the text, found
// by reading on, comes first as it would in a document read whole.
class VELMORA_EXPORT DocumentReader final {
public:
    // The next piece of the text, empty at the end. May throw; the pieces stay valid until the
    // next call.
    using Source = std::function<QByteArrayView()>;

    DocumentReader(Source source, std::span<const std::string_view> tables);

    // Reads the whole text. Throws FormatError: "Il backup non è un testo UTF-8 valido", "Il
    // backup non è un JSON valido: errore al byte N", nesting deeper than any backup's, and,
    // once the text has been read to its end, "Formato del backup non valido" when it is not an
    // object whose `format` is the number 1 or names a table twice.
    void read(DocumentVisitor &visitor);

private:
    bool refill();
    int peek();
    void advance() { ++m_at; }
    void skipSpace();
    void expect(char c);
    template<bool keep> void string(std::string *out);
    void escape(std::string *out);
    void number(Value *out);
    void literal(std::string_view word);
    void skipValue(int depth);
    void rowObject(Row &row);
    void cellValue(Value &value);
    void blobObject(Value &value);
    void tableArray(std::string_view name, DocumentVisitor &visitor);
    std::string_view knownTable(const std::string &name) const;
    [[noreturn]] void syntaxError();
    [[noreturn]] void failAfterReadingOn(const QString &message);
    void checkWholeUtf8();

    Source m_source;
    std::span<const std::string_view> m_tables;
    const char *m_piece = nullptr;
    const char *m_at = nullptr;
    const char *m_end = nullptr;
    qint64 m_offset = 0;
    bool m_ended = false;
    Utf8Validator m_utf8;
    std::string m_key;
    std::string m_numberText;
    Row m_row;
};

} // namespace velmora::backup
