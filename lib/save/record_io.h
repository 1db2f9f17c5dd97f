#pragma once
// Reads and writes records as JSON trees shared by the JSON and BSON encodings. Date-times become
// ISO 8601 text in JSON and a date-time marker the BSON writer turns into a UTC date-time.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/utils/date_time.h"

namespace spectrel::save {

using Json = nlohmann::ordered_json;

// A document that is malformed or does not fit the record.
class SaveFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Encoding { Json, Bson };

// Writes members in call order into an object.
class RecordWriter {
public:
    RecordWriter(Json& target, Encoding encoding) : out(target), encoding(encoding) { out = Json::object(); }

    void Int(const char* name, int32_t value) { out[name] = value; }
    void Bool(const char* name, bool value) { out[name] = value; }
    void Float(const char* name, float value);
    void String(const char* name, const std::optional<std::string>& value);
    void DateTime(const char* name, const utils::DateTime& value);
    void Duration(const char* name, utils::TimeSpan value);
    void StringList(const char* name, const std::vector<std::string>& values);
    // A nested object to write into.
    RecordWriter Object(const char* name) { return RecordWriter(out[name], encoding); }
    Json& Raw(const char* name) { return out[name]; }
    Encoding Mode() const { return encoding; }

private:
    Json& out;
    Encoding encoding;
};

// Reads members by name; a missing or null member leaves the field as it is. A member of the wrong
// type throws SaveFormatError.
class RecordReader {
public:
    explicit RecordReader(const Json& source);

    void Int(const char* name, int32_t& value) const;
    void Bool(const char* name, bool& value) const;
    void Float(const char* name, float& value) const;
    void String(const char* name, std::optional<std::string>& value) const;
    void String(const char* name, std::string& value) const;
    // The value keeps the kind the field declares: BSON date-times arrive as UTC.
    void DateTime(const char* name, utils::DateTime& value, utils::DateTimeKind fieldKind) const;
    void Duration(const char* name, utils::TimeSpan& value) const;
    void StringList(const char* name, std::vector<std::string>& values) const;
    // Null when the member is missing or null.
    std::optional<RecordReader> Object(const char* name) const;
    const Json* Find(const char* name) const;

private:
    const Json& in;
};

// Reading helpers for values inside arrays and maps.
int32_t ReadInt32(const Json& value, const char* what);
float ReadFloat(const Json& value, const char* what);
bool ReadBool(const Json& value, const char* what);
std::optional<std::string> ReadString(const Json& value, const char* what);
utils::DateTime ReadDateTime(const Json& value, utils::DateTimeKind fieldKind, const char* what);

// The marker a date-time becomes in a tree bound for BSON.
Json BsonDateTimeMarker(int64_t unixMilliseconds);
bool IsBsonDateTimeMarker(const Json& value, int64_t& unixMilliseconds);

} // namespace spectrel::save
