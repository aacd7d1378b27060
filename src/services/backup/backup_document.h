#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <nlohmann/json.hpp>

namespace velmora::backup {

using Json = nlohmann::ordered_json;

// Parses the opened bytes of a backup. Throws FormatError when they are not UTF-8 or not
// JSON. Members the import never reads are skipped while parsing, so they cost no memory,
// and nesting deeper than any backup has is refused before it can exhaust memory.
Json parseDocument(QByteArrayView text);

// True when `document` is an object whose `format` is the number 1.
bool isBackupDocument(const Json &document);

} // namespace velmora::backup
