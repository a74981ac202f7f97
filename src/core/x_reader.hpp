/*
 * Turns delimited text into typed values in three ways: Load for tables with a header line,
 * LoadVerticalData for key and value lines, and HorizontalData for a lazy walk over pairs. The two
 * loaders share one path: BuildFieldMaps numbers the record's fields in the order VisitFields
 * calls them, a column or key is looked up to get that number, and SetField visits the fields
 * again to reach the one with it. SetFieldFromString then converts the cell by the member's static
 * type. VisitFields must therefore visit the same fields in the same order on each call.
 */
#pragma once
// Delimiter-separated text into records.
//
// A readable record type lists its fields once through
//   template <class V> void VisitFields(V&& v) { v("id", id); v("songName", songName); ... }
// and may give a field second names with
//   static std::vector<XName> XAliases() { return {XName("songId", "id")}; }
// Cells convert by the field's kind: text, int, float, bool, vk::Vec3, an enum
// (through XEnumNames), a list of ints or a list of texts.
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/log.hpp"
#include "platform/engine/math.hpp"

// A second column name for a field.
struct XName {
    std::string name;
    std::string field;  // the field it names
    explicit XName(std::string n, std::string f = {}) : name(std::move(n)), field(std::move(f)) {}
    const std::string& Name() const { return name; }
};

// Specialise with a static std::vector<std::pair<std::string, E>> Members() to read enums by name.
template <class E>
struct XEnumNames {
    static std::vector<std::pair<std::string, E>> Members() { return {}; }
};

// Names a cell's kind at run time for GetValue; SetFieldFromString picks its conversion from the
// C++ type instead, so a new field type needs a branch there too.
enum class XKind { Text, Int, Float, Bool, Vector3, Enum, IntList, TextList, Other };

using XValue = std::variant<std::monostate, std::string, int, float, bool, vk::Vec3, std::int64_t>;

class XReader {
public:
    // Rows of a table whose first line names the fields; nothing for an empty text.
    template <class T>
    static std::optional<std::vector<T>> Load(const std::string* text, char delimiter);
    // Passes the address on, so a null pointer and an empty string meet the same check in the
    // pointer form.
    template <class T>
    static std::optional<std::vector<T>> Load(const std::string& text, char delimiter) {
        return Load<T>(&text, delimiter);
    }

    // One record from "key<delimiter>value" lines; nothing for an empty text.
    template <class T>
    static std::optional<T> LoadVerticalData(const std::string* text, char delimiter);
    template <class T>
    static std::optional<T> LoadVerticalData(const std::string& text, char delimiter) {
        return LoadVerticalData<T>(&text, delimiter);
    }

    // One cell as a value of a kind (enums as their integer value); monostate for nothing.
    static XValue GetValue(XKind kind, const std::string* text);
    static vk::Vec3 ParseVector3(const std::string& text);

    // Lazy (key, value) pairs, one per line; each walk starts again from the top.
    class HorizontalData {
    public:
        class iterator;
        HorizontalData(std::string text, char delimiter) : text_(std::move(text)), delimiter_(delimiter) {}
        iterator begin() const;
        iterator end() const;

    private:
        // Owned by the range, because an iterator holds only a pointer to the string it walks and
        // must not outlive that string.
        std::string text_;
        char delimiter_;
    };
    static HorizontalData GetHorizontalData(const std::string& text, char delimiter) {
        return HorizontalData(text, delimiter);
    }

    // Converts a cell into a field by the field's kind. Returns whether it was set.
    template <class F>
    static bool SetFieldFromString(F& field, const std::string& cell);
    static bool SetVector3Field(vk::Vec3& field, const std::string& cell);

    static std::string Trim(std::string_view s);
    static bool ParseInt(std::string_view s, int& out);
    static bool ParseFloat(std::string_view s, float& out);

private:
    template <class T>
    struct FieldMaps {
        std::map<std::string, int> names;    // trimmed field name -> field index
        std::map<std::string, int> aliases;  // trimmed alias -> field index
        // A real field name wins over an alias of the same spelling. -1 means the column belongs
        // to no field, and callers test for it before SetField.
        int Find(const std::string& column) const {
            if (auto it = names.find(column); it != names.end()) return it->second;
            if (auto it = aliases.find(column); it != aliases.end()) return it->second;
            return -1;
        }
    };
    template <class T>
    static FieldMaps<T> BuildFieldMaps();
    template <class T>
    static void SetField(T& record, int index, const std::string& cell);
};

class XReader::HorizontalData::iterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::pair<std::string, std::string>;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;
    iterator() = default;
    // Advances at once, so operator* has the first pair to return before any ++.
    iterator(const std::string* text, char delimiter) : text_(text), delimiter_(delimiter) { Advance(); }
    // Refers to storage inside the iterator; copy the pair to keep it beyond the iterator's life.
    const value_type& operator*() const { return current_; }
    const value_type* operator->() const { return &current_; }
    iterator& operator++() {
        Advance();
        return *this;
    }
    // Compares only whether both are finished: two unfinished iterators are equal wherever they
    // stand, so the test is good just for spotting the end.
    bool operator==(const iterator& o) const { return done_ == o.done_; }

private:
    void Advance();
    const std::string* text_ = nullptr;
    char delimiter_ = '\t';
    std::size_t pos_ = 0;
    // True by default, so an iterator built without a text already equals a finished one.
    bool done_ = true;
    value_type current_;
};

// ---------------------------------------------------------------- templates

namespace xreader_detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// Lets BuildFieldMaps leave out the alias step for record types that have no XAliases, where the
// call would not compile.
template <class T>
concept HasAliases = requires { T::XAliases(); };
}  // namespace xreader_detail

// The branch is chosen at compile time from F, so only the matching assignment has to compile.
// Apart from vk::Vec3, which is left to SetVector3Field, a false result leaves the field as it
// was.
template <class F>
bool XReader::SetFieldFromString(F& field, const std::string& cell) {
    if constexpr (std::is_same_v<F, std::string>) {
        field = cell;
        return true;
    } else {
        // Text fields accept an empty cell, but for the other types it means no value, so the
        // field is left alone.
        if (cell.empty()) return false;
        if constexpr (std::is_same_v<F, int>) {
            int v;
            if (!ParseInt(cell, v)) {
                vk::Log::Warn("Parse int fail: val " + cell);
                return false;
            }
            field = v;
            return true;
        } else if constexpr (std::is_same_v<F, float>) {
            float v;
            if (!ParseFloat(cell, v)) return false;
            field = v;
            return true;
        } else if constexpr (std::is_same_v<F, bool>) {
            // One character is required: "1" gives true, another single character such as "0"
            // gives false, and "true" is refused with the field untouched.
            if (cell.size() != 1) return false;
            field = cell == "1";
            return true;
        } else if constexpr (std::is_same_v<F, vk::Vec3>) {
            return SetVector3Field(field, cell);
        } else if constexpr (std::is_enum_v<F>) {
            // Names are tried before numbers. Without an XEnumNames specialisation Members is
            // empty, so only the numeric form can match.
            for (auto& [name, value] : XEnumNames<F>::Members())
                if (name == cell) {
                    field = value;
                    return true;
                }
            int v;
            if (ParseInt(cell, v)) {
                field = static_cast<F>(v);
                return true;
            }
            return false;
        } else if constexpr (std::is_same_v<F, std::vector<int>>) {
            std::vector<int> list;
            std::size_t start = 0;
            for (;;) {
                std::size_t comma = cell.find(',', start);
                std::string part = cell.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                int v;
                // A part that is not an int is dropped instead of failing the cell: "1,x,3" gives
                // {1, 3}. The new list replaces the old one even when no part was usable.
                if (ParseInt(part, v)) list.push_back(v);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
            field = std::move(list);
            return true;
        } else if constexpr (std::is_same_v<F, std::vector<std::string>>) {
            std::vector<std::string> list;
            std::size_t start = 0;
            for (;;) {
                std::size_t comma = cell.find(',', start);
                std::string part = cell.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                // Empty parts are dropped and the rest kept as written, spaces included: "a,, b"
                // gives "a" and " b".
                if (!part.empty()) list.push_back(part);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
            field = std::move(list);
            return true;
        } else {
            // A field of a type not listed above still compiles, but its cells are ignored.
            return false;
        }
    }
}

// Visits a throwaway record only to learn the names, so T must be default-constructible. With
// fields id and songName the names become {id: 0, songName: 1}, and XName("songId", "id") adds the
// alias songId with index 0.
template <class T>
XReader::FieldMaps<T> XReader::BuildFieldMaps() {
    FieldMaps<T> maps;
    T probe{};
    int index = 0;
    probe.VisitFields([&](std::string_view name, auto&) { maps.names[Trim(name)] = index++; });
    if constexpr (xreader_detail::HasAliases<T>) {
        for (const XName& alias : T::XAliases()) {
            auto it = maps.names.find(Trim(alias.field));
            // An alias whose field is not among the record's names is ignored.
            if (it != maps.names.end()) maps.aliases[Trim(alias.name)] = it->second;
        }
    }
    return maps;
}

// Members differ in type and cannot be indexed directly, so a call walks the fields and counts up
// to the index. The conversion result is dropped: a bad cell does not stop the load.
template <class T>
void XReader::SetField(T& record, int index, const std::string& cell) {
    int i = 0;
    record.VisitFields([&](std::string_view, auto& member) {
        if (i++ == index) SetFieldFromString(member, cell);
    });
}

// One pass over the characters, closing a cell at a delimiter, a newline or the end of the text.
// With ',' as delimiter and the lines "id,n" and "7,A", the first line fills header with id and n;
// the comma after 7 sets id, and A, being last, is stored and ends the row, giving one record. A
// header alone gives an empty vector, not nullopt.
template <class T>
std::optional<std::vector<T>> XReader::Load(const std::string* text, char delimiter) {
    if (!text || text->empty()) return std::nullopt;
    auto maps = BuildFieldMaps<T>();
    std::vector<T> result;
    std::vector<std::string> header;
    std::size_t column = 0;
    std::size_t row = 0;
    std::string cell;
    T record{};
    const std::string& s = *text;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char ch = s[i];
        // Marks the last character, so that a final row without a newline is still stored; a
        // closing newline ends the row already open and adds no extra one.
        bool last = i + 1 == s.size();
        bool boundary = ch == delimiter || ch == '\n';
        if (!boundary) {
            cell.push_back(ch);
            if (!last) continue;
        }
        std::string trimmed = Trim(cell);
        if (row == 0) {
            if (!trimmed.empty()) header.push_back(trimmed);
        } else if (column < header.size()) {
            int field = maps.Find(header[column]);
            if (field >= 0) SetField(record, field, trimmed);
            // Moves on even when the column matches no field, so the cells after it stay under
            // their own headers.
            ++column;
        } else {
            vk::Log::Warn("Songthing wrong, value out of attribute range");
        }
        cell.clear();
        if (ch == '\n' || last) {
            if (row > 0) result.push_back(std::move(record));
            if (last) break;
            // The record was moved from and must be rebuilt, or leftovers of this row could show
            // in fields the next row does not fill.
            record = T{};
            column = 0;
            ++row;
        }
    }
    return result;
}

// A key given twice ends with the later value if both convert. Keys that match no field or alias
// are ignored, and a line with no delimiter is all key with an empty value.
template <class T>
std::optional<T> XReader::LoadVerticalData(const std::string* text, char delimiter) {
    if (!text || text->empty()) return std::nullopt;
    auto maps = BuildFieldMaps<T>();
    T record{};
    std::string key, value;
    bool inValue = false;
    for (char ch : *text) {
        if (ch == '\n') {
            int field = -1;
            if (auto it = maps.names.find(key); it != maps.names.end())
                field = it->second;
            else if (auto a = maps.aliases.find(key); a != maps.aliases.end())
                field = a->second;
            if (field >= 0) SetField(record, field, value);
            key.clear();
            value.clear();
            inValue = false;
        } else if (ch == delimiter) {
            inValue = true;  // later delimiters on the line are dropped
        } else {
            (inValue ? value : key).push_back(ch);
        }
    }
    return record;
}
