/*
 * Turns records into JSON or BSON in one growing buffer, and pulls typed values back out of an
 * already decoded tree. On the writing side each value first passes through member, which writes
 * the separator or type byte and the name, while a stack of frames remembers the containers still
 * open so that End can close them. Calls therefore have to nest: a Begin, its members, then End,
 * with Finish last. On the reading side a lookup by name feeds the free Read helpers, which check
 * the type and throw SaveFormatError on a mismatch.
 */
#include "lib/save/record_io.h"

#include <nlohmann/json.hpp>

#include "engine/core/shortest_text.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <limits>

namespace spectrel::save {

using utils::DateTime;
using utils::DateTimeKind;

namespace {
// Callers rely on this not returning: ReadInt32 ends in this call without a return value.
[[noreturn]] void Mismatch(const char* what, const char* expected)
{
    throw SaveFormatError(std::string("member \"") + what + "\" is not " + expected);
}
} // namespace

namespace {

// Least significant byte first, whatever the host's byte order: 300 in 4 bytes becomes 2C 01 00
// 00.
void PutLE(std::string& out, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out += char(uint8_t(v >> (8 * i)));
}

// Length of the valid UTF-8 sequence at s[i], 0 when invalid.
size_t Utf8Length(std::string_view s, size_t i)
{
    // The index i must be below s.size(). For C3 A9 the lead byte gives n = 2 and cp = 0x03, and
    // the next byte makes it 0x03 << 6 | 0x29 = 0xE9.
    const auto b = [&](size_t k) { return uint8_t(s[k]); };
    const uint8_t c = b(i);
    if (c < 0x80) return 1;
    size_t n = 0;
    uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) n = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) n = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) n = 4, cp = c & 0x07;
    else return 0;
    // A sequence cut off by the end of the text is invalid; the check also keeps the loop below
    // inside s.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (b(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// After an invalid byte the scan moves on by one byte only, so valid text behind it is kept: E2 82
// 41 becomes two U+FFFD and then "A".
std::string ValidUtf8(std::string_view text)
{
    std::string clean;
    clean.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8Length(text, i);
        if (n == 0) {
            clean += "\xEF\xBF\xBD";
            ++i;
        } else {
            clean.append(text.substr(i, n));
            i += n;
        }
    }
    return clean;
}

bool IsValidUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8Length(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// The double whose shortest text is the float's shortest text.
double ShortestDouble(float value)
{
    // Going through text avoids the digits a plain widening would add: 0.1f yields the double 0.1,
    // not 0.10000000149011612.
    const std::string text = engine::ShortestText(value);
    double shortest = 0;
    engine::ParseDouble(text.data(), text.data() + text.size(), shortest);
    return shortest;
}

void AppendNumber(std::string& out, double value)
{
    const std::string text = engine::ShortestText(value);
    out += text;
    // Keep it a floating-point number in the text, as "30.0".
    if (text.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

} // namespace

void AppendJsonString(std::string& out, std::string_view text)
{
    // Valid text is escaped without a copy. An empty clean means that text was valid, because each
    // invalid byte would have put three bytes into it.
    const std::string clean = IsValidUtf8(text) ? std::string() : ValidUtf8(text);
    const std::string_view s = clean.empty() ? text : std::string_view(clean);
    out += '"';
    for (char ch : s) {
        // Unsigned, so that bytes of multi-byte characters (0x80 and up) do not compare below 0x20
        // where char is signed.
        const auto c = uint8_t(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

// The root frame starts at offset 0. For BSON four zero bytes hold the place of the document
// length, which End fills in when the root closes.
RecordWriter::RecordWriter(Encoding mode, bool indent) : encoding(mode), indented(indent && mode == Encoding::Json)
{
    out.reserve(4096);
    stack.push_back(Frame{false, 0, 0});
    if (encoding == Encoding::Bson) PutLE(out, 0, 4);
    else out += '{';
}

// Writes everything that precedes a value: for BSON the type byte and the name ending in NUL, for
// JSON the comma, line break, indentation and name. The value's own bytes must follow directly.
void RecordWriter::member(std::string_view name, char bsonType)
{
    if (stack.empty()) throw SaveFormatError("write after Finish");
    Frame& frame = stack.back();
    if (encoding == Encoding::Bson) {
        out += bsonType;
        if (frame.array) {
            out += std::to_string(frame.count);
        } else {
            // BSON names end at the first NUL, so one inside a name would make the rest of it read
            // as the value.
            if (name.find('\0') != std::string_view::npos) throw SaveFormatError("BSON names cannot hold a NUL character");
            out += name;
        }
        out += '\0';
    } else {
        if (frame.count > 0) out += ',';
        if (indented) {
            out += '\n';
            out.append(stack.size() * 2, ' ');
        }
        if (!frame.array) {
            AppendJsonString(out, name);
            out += indented ? ": " : ":";
        }
    }
    // The count decides whether the next JSON member needs a comma, and it is the next element's
    // name in a BSON array: "0", "1" and so on.
    ++frame.count;
}

void RecordWriter::Int(std::string_view name, int32_t value)
{
    member(name, 0x10);
    if (encoding == Encoding::Bson) PutLE(out, uint32_t(value), 4);
    else out += std::to_string(value);
}

void RecordWriter::Int64(std::string_view name, int64_t value)
{
    // Values that fit take the 32-bit form: 5 uses 4 bytes in BSON, 3000000000 uses 8. Int writes
    // the name itself, so this has to return before member is called.
    if (value >= INT32_MIN && value <= INT32_MAX) return Int(name, int32_t(value));
    member(name, 0x12);
    if (encoding == Encoding::Bson) PutLE(out, uint64_t(value), 8);
    else out += std::to_string(value);
}

void RecordWriter::Bool(std::string_view name, bool value)
{
    member(name, 0x08);
    if (encoding == Encoding::Bson) out += char(value ? 1 : 0);
    else out += value ? "true" : "false";
}

void RecordWriter::Float(std::string_view name, float value)
{
    if (!std::isfinite(value)) return Null(name);
    Double(name, ShortestDouble(value));
}

void RecordWriter::Double(std::string_view name, double value)
{
    if (!std::isfinite(value)) return Null(name);
    member(name, 0x01);
    if (encoding == Encoding::Bson) {
        // BSON stores the raw bits of the double; copying them into an integer lets PutLE fix the
        // byte order.
        uint64_t bits = 0;
        std::memcpy(&bits, &value, 8);
        PutLE(out, bits, 8);
    } else {
        AppendNumber(out, value);
    }
}

void RecordWriter::String(std::string_view name, std::string_view value)
{
    member(name, 0x02);
    if (encoding == Encoding::Bson) {
        // The BSON length counts the closing NUL: "abc" is stored as 4, then 61 62 63 00.
        PutLE(out, uint32_t(value.size() + 1), 4);
        out += value;
        out += '\0';
    } else {
        AppendJsonString(out, value);
    }
}

void RecordWriter::String(std::string_view name, const std::optional<std::string>& value)
{
    if (value) String(name, std::string_view(*value));
    else Null(name);
}

void RecordWriter::Null(std::string_view name)
{
    member(name, 0x0A);
    // In BSON the type byte alone says null, so no value bytes follow.
    if (encoding == Encoding::Json) out += "null";
}

void RecordWriter::DateTime(std::string_view name, const utils::DateTime& value)
{
    // String writes the name too, so the JSON path must leave before member is called below.
    if (encoding == Encoding::Json) return String(name, std::string_view(utils::ToIso8601(value)));
    // The zero value stays the zero value; anything else is stored as its UTC instant.
    const int64_t ms = value.Ticks == 0 ? utils::DateTime{0, DateTimeKind::Utc}.ToUnixMilliseconds() : value.ToUnixMilliseconds();
    member(name, 0x09);
    PutLE(out, uint64_t(ms), 8);
}

void RecordWriter::Duration(std::string_view name, utils::TimeSpan value)
{
    String(name, std::string_view(utils::ToDurationString(value)));
}

void RecordWriter::StringList(std::string_view name, const std::vector<std::string>& values)
{
    BeginArray(name);
    for (const auto& v : values) String({}, std::string_view(v));
    End();
}

void RecordWriter::begin(std::string_view name, bool array)
{
    // The name belongs to the parent, so it is written before the new frame is pushed. The frame's
    // start is then the offset just after the name, where the BSON length goes.
    member(name, array ? 0x04 : 0x03);
    stack.push_back(Frame{array, out.size(), 0});
    // The root counts as one, so at most 63 containers can be open inside it.
    if (stack.size() > 64) throw SaveFormatError("record nested too deeply");
    if (encoding == Encoding::Bson) PutLE(out, 0, 4);
    else out += array ? '[' : '{';
}

void RecordWriter::BeginObject(std::string_view name) { begin(name, false); }
void RecordWriter::BeginArray(std::string_view name) { begin(name, true); }

// Closes the innermost open container, which may be the root.
void RecordWriter::End()
{
    if (stack.empty()) throw SaveFormatError("End without Begin");
    const Frame frame = stack.back();
    stack.pop_back();
    if (encoding == Encoding::Bson) {
        out += '\0';
        // The length covers its own four bytes and the closing NUL. An empty object "a" in the
        // root starts at offset 7 (4 length bytes, type, "a", NUL); the buffer is 12 long after
        // its NUL, so 12 - 7 = 5 is stored.
        const auto length = uint32_t(out.size() - frame.start);
        for (int i = 0; i < 4; ++i) out[frame.start + size_t(i)] = char(uint8_t(length >> (8 * i)));
    } else {
        // The frame is already popped, so the bracket lines up with the parent's level. An empty
        // container stays on one line as {} or [].
        if (indented && frame.count > 0) {
            out += '\n';
            out.append(stack.size() * 2, ' ');
        }
        out += frame.array ? ']' : '}';
    }
}

// Containers the caller left open are closed as well. The stack is empty afterwards, which is how
// member detects a write that comes too late.
std::string RecordWriter::Finish()
{
    while (!stack.empty()) End();
    return std::move(out);
}

// Only a reference is kept, so the tree must outlive the reader and the pointers Find returns.
RecordReader::RecordReader(const Json& source) : in(source)
{
    if (!in.is_object()) throw SaveFormatError("expected an object");
}

// Missing and null look the same to callers; this is what lets the readers below leave a field at
// its default.
const Json* RecordReader::Find(const char* name) const
{
    auto it = in.find(name);
    if (it == in.end() || it->is_null()) return nullptr;
    return &*it;
}

int32_t ReadInt32(const Json& v, const char* what)
{
    if (v.is_number_integer()) {
        // Unsigned values are tested in their own type, since 18446744073709551615 read as int64_t
        // would turn into -1 and pass the range check.
        if (v.is_number_unsigned()) {
            const auto u = v.get<uint64_t>();
            if (u > uint64_t(std::numeric_limits<int32_t>::max())) Mismatch(what, "a 32-bit integer");
            return int32_t(u);
        }
        const auto i = v.get<int64_t>();
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) Mismatch(what, "a 32-bit integer");
        return int32_t(i);
    }
    // Whole numbers written as floating point are accepted: 3.0 reads as 3, while 3.5 and 3e9
    // throw.
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int32_t>::min() &&
            d <= std::numeric_limits<int32_t>::max())
            return int32_t(d);
    }
    Mismatch(what, "a 32-bit integer");
}

float ReadFloat(const Json& v, const char* what)
{
    // Integers pass too, so a float saved as 30 still loads.
    if (!v.is_number()) Mismatch(what, "a number");
    return float(v.get<double>());
}

bool ReadBool(const Json& v, const char* what)
{
    if (!v.is_boolean()) Mismatch(what, "a boolean");
    return v.get<bool>();
}

std::optional<std::string> ReadString(const Json& v, const char* what)
{
    // Null is a value here, not an error; the other Read helpers throw on it.
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) Mismatch(what, "a string");
    return v.get<std::string>();
}

utils::DateTime ReadDateTime(const Json& v, DateTimeKind fieldKind, const char* what)
{
    if (!v.is_string()) Mismatch(what, "a date-time");
    // The field's kind matters only for UTC text read into a local field. In other cases the
    // parsed value keeps the kind its text gave it.
    auto parsed = utils::ParseIso8601(v.get_ref<const std::string&>());
    if (!parsed) Mismatch(what, "an ISO 8601 date-time");
    // BSON has no kind: its zero instant comes back as UTC text, and must stay the zero value.
    if (parsed->Ticks == 0) return DateTime{};
    // BSON decoded to a tree carries UTC text; a local field gets its local reading back.
    if (parsed->Kind == DateTimeKind::Utc && fieldKind == DateTimeKind::Local && parsed->Ticks != 0) return parsed->ToLocalTime();
    return *parsed;
}

void RecordReader::Int(const char* name, int32_t& value) const
{
    if (const Json* v = Find(name)) value = ReadInt32(*v, name);
}

void RecordReader::Bool(const char* name, bool& value) const
{
    if (const Json* v = Find(name)) value = ReadBool(*v, name);
}

void RecordReader::Float(const char* name, float& value) const
{
    if (const Json* v = Find(name)) value = ReadFloat(*v, name);
}

void RecordReader::String(const char* name, std::optional<std::string>& value) const
{
    // Does not go through Find, because null has a meaning for an optional: a present null resets
    // the value to nullopt, as RecordWriter wrote it, and only a missing member leaves it alone.
    auto it = in.find(name);
    if (it != in.end()) value = ReadString(*it, name);
}

void RecordReader::String(const char* name, std::string& value) const
{
    // Find has already dropped null, so ReadString returns a string or throws.
    if (const Json* v = Find(name)) value = *ReadString(*v, name);
}

void RecordReader::DateTime(const char* name, utils::DateTime& value, DateTimeKind fieldKind) const
{
    if (const Json* v = Find(name)) value = ReadDateTime(*v, fieldKind, name);
}

void RecordReader::Duration(const char* name, utils::TimeSpan& value) const
{
    const Json* v = Find(name);
    if (v == nullptr) return;
    if (!v->is_string()) Mismatch(name, "a duration");
    auto parsed = utils::ParseDuration(v->get_ref<const std::string&>());
    if (!parsed) Mismatch(name, "a duration");
    // Assigned only after parsing succeeds; a bad duration throws with the field unchanged.
    value = *parsed;
}

void RecordReader::StringList(const char* name, std::vector<std::string>& values) const
{
    const Json* v = Find(name);
    if (v == nullptr) return;
    if (!v->is_array()) Mismatch(name, "an array");
    // Cleared only once the member is known to be an array. An entry of the wrong type throws
    // later, leaving the entries read so far.
    values.clear();
    for (const auto& item : *v) {
        auto s = ReadString(item, name);
        // A null entry becomes an empty string, so later entries keep their positions.
        values.push_back(s.value_or(std::string()));
    }
}

// The nested reader refers into the same tree and so has the same lifetime limit as this one.
std::optional<RecordReader> RecordReader::Object(const char* name) const
{
    const Json* v = Find(name);
    if (v == nullptr) return std::nullopt;
    if (!v->is_object()) Mismatch(name, "an object");
    return RecordReader(*v);
}

} // namespace spectrel::save
