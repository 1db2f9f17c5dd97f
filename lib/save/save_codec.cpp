/*
 * Converts between byte strings and Json trees in both encodings. JSON is decoded by a SAX handler
 * that keeps a stack of open containers, BSON by two mutually recursive functions over a
 * bounds-checked cursor; both fill objects through ObjectBuilder and limit nesting. In the other
 * direction JSON uses the library's own dump, while BSON walks the tree into a RecordWriter.
 * Malformed input is reported as SaveFormatError.
 */
#include "lib/save/save_codec.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace spectrel::save {

namespace {

constexpr int maxDepth = 64; // deeper than any save; keeps hostile input from exhausting the stack

// Builds an object member by member in linear time: the ordered map's own insert looks every earlier
// key up, which makes a table of 100,000 entries take seconds. A repeated key keeps its first place
// and takes the last value, as the ordered map would.
class ObjectBuilder {
public:
    // The object must be empty at this point, change only through this builder and stay at the
    // same address, because the index records positions in it.
    explicit ObjectBuilder(Json& object) : object(object) {}
    void Set(std::string key, Json value)
    {
        // The ordered map is a vector of pairs, so positions are stored rather than pointers,
        // which growth would invalidate. Setting a = 1, b = 2, a = 3 leaves a = 3, b = 2.
        auto& members = object.get_ref<Json::object_t&>();
        // The index takes a copy of the key, so the original can still be moved into the new
        // member.
        auto [at, added] = index.try_emplace(key, members.size());
        if (added) members.emplace_back(std::move(key), std::move(value));
        else (members.begin() + std::ptrdiff_t(at->second))->second = std::move(value);
    }

private:
    Json& object;
    std::unordered_map<std::string, size_t> index;
};

// A JSON reader with the same result as Json::parse, in linear time (see ObjectBuilder).
class LinearSax : public nlohmann::json_sax<Json> {
public:
    Json root;

    bool null() override { return Put(nullptr); }
    bool boolean(bool v) override { return Put(v); }
    bool number_integer(number_integer_t v) override { return Put(v); }
    bool number_unsigned(number_unsigned_t v) override { return Put(v); }
    bool number_float(number_float_t v, const string_t&) override { return Put(v); }
    bool string(string_t& v) override { return Put(std::move(v)); }
    bool binary(binary_t& v) override { return Put(Json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return Open(Json::object()); }
    bool key(string_t& k) override
    {
        // Held until the value arrives. If the value is a container, the key waits in this frame
        // while the child's frame lies on top.
        frames.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(Json::array()); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override
    {
        // Throwing stops the parse at once, so DecodeJson does not need to look at the result of
        // sax_parse.
        throw SaveFormatError(e.what());
    }

private:
    struct Frame {
        Json value;
        // A null builder marks the frame as an array in Put.
        std::unique_ptr<ObjectBuilder> builder; // objects only
        std::string key;
    };
    std::deque<Frame> frames; // a deque: the builders keep references to the open containers

    // Stores a finished value in the innermost open container, or as the root when none is open.
    // For {"a":[1]} the 1 goes into the array's frame; Close then pops that frame and puts the
    // array under "a".
    bool Put(Json v)
    {
        if (frames.empty()) root = std::move(v);
        else if (frames.back().builder) frames.back().builder->Set(std::move(frames.back().key), std::move(v));
        else frames.back().value.push_back(std::move(v));
        return true;
    }
    bool Open(Json container)
    {
        if (frames.size() >= size_t(maxDepth)) throw SaveFormatError("nested too deeply");
        const bool object = container.is_object();
        frames.push_back({std::move(container), nullptr, {}});
        // Built after the push, since it must refer to the value where it now lives in the deque,
        // not to the moved-from parameter.
        if (object) frames.back().builder = std::make_unique<ObjectBuilder>(frames.back().value);
        return true;
    }
    bool Close()
    {
        // The value is moved out before its frame goes, and stored after the pop so that it lands
        // in the parent.
        Json done = std::move(frames.back().value);
        frames.pop_back();
        return Put(std::move(done));
    }
};


// Walks a tree into the BSON writer.
void WriteValue(RecordWriter& w, std::string_view name, const Json& v)
{
    switch (v.type()) {
    case Json::value_t::null: w.Null(name); break;
    case Json::value_t::boolean: w.Bool(name, v.get<bool>()); break;
    // Int64 picks the 32-bit BSON type by itself when the value fits.
    case Json::value_t::number_integer: w.Int64(name, v.get<int64_t>()); break;
    case Json::value_t::number_unsigned:
        // BSON integers here are signed, so 9223372036854775808 and above would change value and
        // are refused.
        if (v.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())) throw SaveFormatError("integer too large for BSON");
        w.Int64(name, v.get<int64_t>());
        break;
    case Json::value_t::number_float: w.Double(name, v.get<double>()); break;
    // Date-times that DecodeBson turned into text are written as plain strings, since the tree no
    // longer tells them apart.
    case Json::value_t::string: w.String(name, std::string_view(v.get_ref<const std::string&>())); break;
    case Json::value_t::object:
        w.BeginObject(name);
        for (auto it = v.begin(); it != v.end(); ++it) WriteValue(w, it.key(), it.value());
        w.End();
        break;
    case Json::value_t::array:
        w.BeginArray(name);
        for (const auto& item : v) WriteValue(w, {}, item);
        w.End();
        break;
    // Binary values end here too.
    default: throw SaveFormatError("value cannot be written as BSON");
    }
}

// A bounds-checked cursor over the input.
struct Cursor {
    std::string_view in;
    size_t pos = 0;

    [[noreturn]] static void Fail(const std::string& why) { throw SaveFormatError("malformed BSON: " + why); }
    void Need(size_t n) const
    {
        // Subtracting avoids the overflow that pos + n could cause. It relies on pos never passing
        // in.size(), which the reads keep true by checking before they advance.
        if (n > in.size() - pos) Fail("unexpected end of data");
    }
    uint8_t Byte()
    {
        Need(1);
        return uint8_t(in[pos++]);
    }
    int32_t Int32()
    {
        Need(4);
        uint32_t u = 0;
        // Each byte is made unsigned first; a negative char would otherwise set the higher bits as
        // well.
        for (int i = 0; i < 4; ++i) u |= uint32_t(uint8_t(in[pos + size_t(i)])) << (8 * i);
        pos += 4;
        return int32_t(u);
    }
    int64_t Int64()
    {
        Need(8);
        uint64_t u = 0;
        for (int i = 0; i < 8; ++i) u |= uint64_t(uint8_t(in[pos + size_t(i)])) << (8 * i);
        pos += 8;
        return int64_t(u);
    }
    std::string CString()
    {
        const size_t end = in.find('\0', pos);
        if (end == std::string_view::npos) Fail("unterminated name");
        std::string s(in.substr(pos, end - pos));
        pos = end + 1;
        return s;
    }
};

Json ReadDocument(Cursor& c, int depth, bool asArray);

// The cursor stands just after the element's name. The depth is that of the enclosing document, so
// nested ones get one more.
Json ReadValue(Cursor& c, uint8_t type, int depth)
{
    switch (type) {
    case 0x01: {
        const int64_t bits = c.Int64();
        double d = 0;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    case 0x02: {
        const int32_t length = c.Int32();
        // The length includes the closing NUL: an empty string has length 1, and "ab" has 3.
        if (length < 1) Cursor::Fail("bad string length");
        c.Need(size_t(length));
        if (c.in[c.pos + size_t(length) - 1] != '\0') Cursor::Fail("unterminated string");
        std::string s(c.in.substr(c.pos, size_t(length) - 1));
        c.pos += size_t(length);
        return s;
    }
    case 0x03:
        return ReadDocument(c, depth + 1, false);
    case 0x04:
        return ReadDocument(c, depth + 1, true);
    case 0x05: {
        const int32_t length = c.Int32();
        if (length < 0) Cursor::Fail("bad binary length");
        // The subtype byte is not part of the length, so it is read before the remaining bytes are
        // checked.
        const uint8_t subtype = c.Byte();
        c.Need(size_t(length));
        std::vector<uint8_t> bytes(c.in.begin() + std::ptrdiff_t(c.pos), c.in.begin() + std::ptrdiff_t(c.pos + size_t(length)));
        c.pos += size_t(length);
        return Json::binary(std::move(bytes), subtype);
    }
    case 0x08: {
        const uint8_t b = c.Byte();
        if (b > 1) Cursor::Fail("bad boolean");
        return b == 1;
    }
    case 0x09:
        // The tree has no date type; ReadDateTime parses this text again when the field is read.
        return utils::ToIso8601(utils::DateTime::FromUnixMilliseconds(c.Int64()));
    case 0x0A:
        return nullptr;
    case 0x10:
        return c.Int32();
    case 0x12:
        return c.Int64();
    default:
        // An unknown type cannot be skipped, because its size is unknown.
        Cursor::Fail("unsupported element type " + std::to_string(type));
    }
}

Json ReadDocument(Cursor& c, int depth, bool asArray)
{
    if (depth > maxDepth) Cursor::Fail("nested too deeply");
    const size_t start = c.pos;
    const int32_t length = c.Int32();
    // Five bytes is the smallest document: the length itself and the closing zero. A negative
    // length fails the first test, before the cast could make it huge.
    if (length < 5 || size_t(length) > c.in.size() - start) Cursor::Fail("bad document length");
    const size_t end = start + size_t(length);
    // Elements must stay inside the document's own length.
    Cursor inner{c.in.substr(0, end), c.pos};
    Json result = asArray ? Json::array() : Json::object();
    std::optional<ObjectBuilder> members;
    if (!asArray) members.emplace(result);
    for (;;) {
        const uint8_t type = inner.Byte();
        if (type == 0) break;
        std::string key = inner.CString();
        Json value = ReadValue(inner, type, depth);
        // Array element names are read but ignored; the order in the bytes decides.
        if (asArray) result.push_back(std::move(value));
        else members->Set(std::move(key), std::move(value));
    }
    // Catches a closing zero that comes before the stated end.
    if (inner.pos != end) Cursor::Fail("document length does not match its contents");
    // The inner cursor is a separate copy, so the caller's position has to be moved past the
    // document here.
    c.pos = end;
    return result;
}

} // namespace

std::string EncodeJson(const Json& document, bool indented)
{
    // Invalid UTF-8 in a string would make dump throw; replace it instead of losing the text.
    return document.dump(indented ? 2 : -1, ' ', false, Json::error_handler_t::replace);
}

Json DecodeJson(std::string_view text)
{
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    LinearSax sax;
    try {
        Json::sax_parse(text.begin(), text.end(), &sax);
    } catch (const nlohmann::json::exception& e) {
        // SaveFormatError thrown by the handler is not a library exception and passes this catch
        // unchanged.
        throw SaveFormatError(e.what());
    }
    return std::move(sax.root);
}

std::string EncodeBson(const Json& document)
{
    if (!document.is_object()) throw SaveFormatError("a BSON document must be an object");
    RecordWriter writer(Encoding::Bson);
    // The writer's constructor has already opened the root, so its members are written directly
    // and Finish closes it.
    for (auto it = document.begin(); it != document.end(); ++it) WriteValue(writer, it.key(), it.value());
    return writer.Finish();
}

Json DecodeBson(std::string_view bytes)
{
    Cursor c{bytes, 0};
    Json result = ReadDocument(c, 0, false);
    // The stated length may end before the input does; leftover bytes are an error here.
    if (c.pos != bytes.size()) Cursor::Fail("trailing bytes after the document");
    return result;
}

// The encoding is not detected from the bytes, so the caller must pass the one they were written
// with.
Json Decode(std::string_view bytes, Encoding encoding)
{
    return encoding == Encoding::Bson ? DecodeBson(bytes) : DecodeJson(bytes);
}

} // namespace spectrel::save
