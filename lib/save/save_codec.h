#pragma once
// Bytes of the save documents: compact (or indented) UTF-8 JSON without byte-order mark, and BSON.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lib/save/record_io.h"

namespace spectrel::save {

std::string EncodeJson(const Json& document, bool indented = false);
// Throws SaveFormatError on malformed text; a leading byte-order mark is skipped.
Json DecodeJson(std::string_view text);

// A tree as one BSON document (records are written by RecordWriter; this serves hand-made trees).
// The root must be an object; integers are int32 where they fit and int64 otherwise.
std::string EncodeBson(const Json& document);
// Throws SaveFormatError on anything that is not exactly one well-formed document. UTC date-times
// come back as ISO 8601 text ending in "Z".
Json DecodeBson(std::string_view bytes);

Json Decode(std::string_view bytes, Encoding encoding);

} // namespace spectrel::save
