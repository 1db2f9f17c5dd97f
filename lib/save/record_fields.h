#pragma once
// Lets one field list per record serve both directions. A record lists its members once,
//     template <class V, class R> void VisitFields(V& v, R& record) { v.Int("Xp", record.Xp); ... }
// and saving walks it with a FieldWriter (R const), loading with a FieldReader, so a member cannot be
// written and forgotten on reading, or the other way round.
#include <string>

#include <nlohmann/json.hpp>

#include "lib/save/record_io.h"

namespace spectrel::save {

class FieldWriter {
public:
    explicit FieldWriter(RecordWriter& writer) : w(writer) {}

    void Int(const char* name, int32_t value) { w.Int(name, value); }
    void Bool(const char* name, bool value) { w.Bool(name, value); }
    void String(const char* name, const std::string& value) { w.String(name, std::string_view(value)); }
    void String(const char* name, const std::optional<std::string>& value) { w.String(name, value); }
    void StringList(const char* name, const std::vector<std::string>& values) { w.StringList(name, values); }
    // The kind is the field's when read back; BSON stores the UTC instant either way.
    void DateTime(const char* name, const utils::DateTime& value, utils::DateTimeKind) { w.DateTime(name, value); }
    void Duration(const char* name, utils::TimeSpan value) { w.Duration(name, value); }

    // A record with its own WriteFields/ReadFields, as a nested object.
    template <class T>
    void Object(const char* name, const T& record)
    {
        w.BeginObject(name);
        record.WriteFields(w);
        w.End();
    }

    // An array of small records, one object each, whose members `visit(visitor, item)` lists.
    template <class T, class Visit>
    void List(const char* name, const std::vector<T>& items, Visit visit)
    {
        w.BeginArray(name);
        for (const T& item : items) {
            w.BeginObject();
            visit(*this, item);
            w.End();
        }
        w.End();
    }

private:
    RecordWriter& w;
};

// A missing or null member leaves the field as it is; a member of the wrong type throws SaveFormatError.
class FieldReader {
public:
    explicit FieldReader(const RecordReader& reader) : r(reader) {}

    void Int(const char* name, int32_t& value) const { r.Int(name, value); }
    void Bool(const char* name, bool& value) const { r.Bool(name, value); }
    void String(const char* name, std::string& value) const { r.String(name, value); }
    void String(const char* name, std::optional<std::string>& value) const { r.String(name, value); }
    void StringList(const char* name, std::vector<std::string>& values) const { r.StringList(name, values); }
    void DateTime(const char* name, utils::DateTime& value, utils::DateTimeKind fieldKind) const
    {
        r.DateTime(name, value, fieldKind);
    }
    void Duration(const char* name, utils::TimeSpan& value) const { r.Duration(name, value); }

    template <class T>
    void Object(const char* name, T& record) const
    {
        if (auto object = r.Object(name)) record.ReadFields(*object);
    }

    // Null entries are skipped; a present list replaces the items.
    template <class T, class Visit>
    void List(const char* name, std::vector<T>& items, Visit visit) const
    {
        const Json* source = r.Find(name);
        if (source == nullptr) return;
        if (!source->is_array()) throw SaveFormatError(std::string("member \"") + name + "\" is not an array");
        items.clear();
        for (const auto& entry : *source) {
            if (entry.is_null()) continue;
            T item;
            const RecordReader entryReader(entry);
            FieldReader fields(entryReader);
            visit(fields, item);
            items.push_back(std::move(item));
        }
    }

private:
    const RecordReader& r;
};

} // namespace spectrel::save
