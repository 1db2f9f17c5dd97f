#include "lib/save/record_io.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace spectrel::save {

using utils::DateTime;
using utils::DateTimeKind;

namespace {
constexpr uint8_t dateTimeSubtype = 0x80; // user-defined subtype: never written as binary data

[[noreturn]] void Mismatch(const char* what, const char* expected)
{
    throw SaveFormatError(std::string("member \"") + what + "\" is not " + expected);
}
} // namespace

void RecordWriter::Float(const char* name, float value)
{
    // Store the double whose shortest text is the float's shortest text, so JSON shows "0.1", not
    // "0.10000000149011612"; both read back to the same float.
    if (!std::isfinite(value)) {
        out[name] = double(value);
        return;
    }
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    double shortest = 0;
    std::from_chars(buffer, result.ptr, shortest);
    out[name] = shortest;
}

void RecordWriter::String(const char* name, const std::optional<std::string>& value)
{
    if (value) out[name] = *value;
    else out[name] = nullptr;
}

void RecordWriter::DateTime(const char* name, const utils::DateTime& value)
{
    if (encoding == Encoding::Json) {
        out[name] = utils::ToIso8601(value);
        return;
    }
    // The zero value stays the zero value; anything else is stored as its UTC instant.
    const int64_t ms = value.Ticks == 0 ? utils::DateTime{0, DateTimeKind::Utc}.ToUnixMilliseconds() : value.ToUnixMilliseconds();
    out[name] = BsonDateTimeMarker(ms);
}

void RecordWriter::Duration(const char* name, utils::TimeSpan value) { out[name] = utils::ToDurationString(value); }

void RecordWriter::StringList(const char* name, const std::vector<std::string>& values)
{
    Json& array = out[name] = Json::array();
    for (const auto& v : values) array.push_back(v);
}

RecordReader::RecordReader(const Json& source) : in(source)
{
    if (!in.is_object()) throw SaveFormatError("expected an object");
}

const Json* RecordReader::Find(const char* name) const
{
    auto it = in.find(name);
    if (it == in.end() || it->is_null()) return nullptr;
    return &*it;
}

int32_t ReadInt32(const Json& v, const char* what)
{
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            const auto u = v.get<uint64_t>();
            if (u > uint64_t(std::numeric_limits<int32_t>::max())) Mismatch(what, "a 32-bit integer");
            return int32_t(u);
        }
        const auto i = v.get<int64_t>();
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) Mismatch(what, "a 32-bit integer");
        return int32_t(i);
    }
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
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) Mismatch(what, "a string");
    return v.get<std::string>();
}

utils::DateTime ReadDateTime(const Json& v, DateTimeKind fieldKind, const char* what)
{
    int64_t ms = 0;
    if (IsBsonDateTimeMarker(v, ms)) {
        const DateTime utc = DateTime::FromUnixMilliseconds(ms);
        if (utc.Ticks == 0) return DateTime{};
        return fieldKind == DateTimeKind::Local ? utc.ToLocalTime() : utc;
    }
    if (!v.is_string()) Mismatch(what, "a date-time");
    auto parsed = utils::ParseIso8601(v.get_ref<const std::string&>());
    if (!parsed) Mismatch(what, "an ISO 8601 date-time");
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
    auto it = in.find(name);
    if (it != in.end()) value = ReadString(*it, name);
}

void RecordReader::String(const char* name, std::string& value) const
{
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
    value = *parsed;
}

void RecordReader::StringList(const char* name, std::vector<std::string>& values) const
{
    const Json* v = Find(name);
    if (v == nullptr) return;
    if (!v->is_array()) Mismatch(name, "an array");
    values.clear();
    for (const auto& item : *v) {
        auto s = ReadString(item, name);
        values.push_back(s.value_or(std::string()));
    }
}

std::optional<RecordReader> RecordReader::Object(const char* name) const
{
    const Json* v = Find(name);
    if (v == nullptr) return std::nullopt;
    if (!v->is_object()) Mismatch(name, "an object");
    return RecordReader(*v);
}

Json BsonDateTimeMarker(int64_t ms)
{
    std::vector<uint8_t> bytes(8);
    for (int i = 0; i < 8; ++i) bytes[size_t(i)] = uint8_t(uint64_t(ms) >> (8 * i));
    return Json::binary(std::move(bytes), dateTimeSubtype);
}

bool IsBsonDateTimeMarker(const Json& value, int64_t& ms)
{
    if (!value.is_binary()) return false;
    const auto& bin = value.get_binary();
    if (!bin.has_subtype() || bin.subtype() != dateTimeSubtype || bin.size() != 8) return false;
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= uint64_t(bin[size_t(i)]) << (8 * i);
    ms = int64_t(u);
    return true;
}

} // namespace spectrel::save
