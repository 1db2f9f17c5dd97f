#pragma once
// Writes records as JSON or BSON bytes and reads them from decoded trees (BSON date-times arrive as
// ISO 8601 text in UTC).
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "lib/utils/date_time.h"

namespace spectrel::save {

using Json = nlohmann::ordered_json;

// A document that is malformed or does not fit the record.
class SaveFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Encoding { Json, Bson };

// Writes a record straight to JSON text or BSON bytes, members in call order, without building a
// tree (a save of a long-played session stays well under a frame). The root is an object; inside an
// array the names are ignored (BSON numbers the elements itself).
class RecordWriter {
public:
    explicit RecordWriter(Encoding encoding, bool indented = false);

    void Int(std::string_view name, int32_t value);
    void Int64(std::string_view name, int64_t value);
    void Bool(std::string_view name, bool value);
    // The shortest text that reads back to the same float; not-a-number and infinities become null.
    void Float(std::string_view name, float value);
    void Double(std::string_view name, double value);
    void String(std::string_view name, std::string_view value);
    void String(std::string_view name, const std::optional<std::string>& value);
    void Null(std::string_view name);
    // ISO 8601 text in JSON, a UTC date-time in BSON (the zero value stays zero).
    void DateTime(std::string_view name, const utils::DateTime& value);
    void Duration(std::string_view name, utils::TimeSpan value);
    void StringList(std::string_view name, const std::vector<std::string>& values);
    void BeginObject(std::string_view name = {});
    void BeginArray(std::string_view name = {});
    void End();

    // Closes the root object and hands over the bytes.
    std::string Finish();
    Encoding Mode() const { return encoding; }

private:
    struct Frame {
        bool array;
        size_t start; // BSON: where the length goes
        int count;
    };
    std::string out;
    Encoding encoding;
    bool indented;
    std::vector<Frame> stack;

    void member(std::string_view name, char bsonType);
    void begin(std::string_view name, bool array);
};

// JSON string literal of UTF-8 text; invalid sequences become U+FFFD so the file always parses.
void AppendJsonString(std::string& out, std::string_view text);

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

} // namespace spectrel::save
