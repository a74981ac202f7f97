#include "core/x_reader.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

std::string XReader::Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

bool XReader::ParseInt(std::string_view s, int& out) {
    std::string t = Trim(s);
    if (t.empty()) return false;
    const char* b = t.data();
    const char* e = t.data() + t.size();
    if (*b == '+') ++b;  // from_chars takes '-' but not '+'
    if (b == e) return false;
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

bool XReader::ParseFloat(std::string_view s, float& out) {
    std::string t = Trim(s);
    if (t.empty()) return false;
    const char* b = t.data();
    const char* e = t.data() + t.size();
    if (*b == '+') ++b;
    if (b == e) return false;
    // from_chars is locale-free: '.' is always the decimal point.
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

bool XReader::SetVector3Field(vk::Vec3& field, const std::string& cell) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = cell.find(',', start);
        parts.push_back(cell.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (parts.size() != 3) return false;
    vk::Vec3 v;
    float f;
    if (ParseFloat(parts[0], f)) v.x = f;
    if (ParseFloat(parts[1], f)) v.y = f;
    if (ParseFloat(parts[2], f)) v.z = f;
    field = v;
    return true;
}

vk::Vec3 XReader::ParseVector3(const std::string& text) {
    vk::Vec3 v;
    SetVector3Field(v, text);
    return v;
}

XValue XReader::GetValue(XKind kind, const std::string* text) {
    if (kind == XKind::Text) return text ? *text : std::string();
    if (!text || text->empty()) return false;
    switch (kind) {
        case XKind::Int: {
            int v = 0;
            if (!ParseInt(*text, v)) {
                vk::Log::Warn("Parse int fail: val " + *text);
                v = 0;
            }
            return v;
        }
        case XKind::Float: {
            float v = 0;
            if (!ParseFloat(*text, v)) {
                vk::Log::Warn("Parse float fail: val " + *text);
                v = 0;
            }
            return v;
        }
        case XKind::Bool:
            if (text->size() == 1) return *text == "1";
            return std::monostate{};
        case XKind::Vector3: return ParseVector3(*text);
        case XKind::Enum: {
            int v;
            if (ParseInt(*text, v)) return static_cast<std::int64_t>(v);
            return std::monostate{};
        }
        default: return std::monostate{};
    }
}

XReader::HorizontalData::iterator XReader::HorizontalData::begin() const { return iterator(&text_, delimiter_); }
XReader::HorizontalData::iterator XReader::HorizontalData::end() const { return iterator(); }

void XReader::HorizontalData::iterator::Advance() {
    if (!text_ || pos_ >= text_->size()) {
        done_ = true;
        return;
    }
    done_ = false;
    std::string key, value;
    bool inValue = false;
    const std::string& s = *text_;
    while (pos_ < s.size()) {
        char ch = s[pos_++];
        bool last = pos_ == s.size();
        if (last && ch != '\n') {
            // The text's last character always belongs to the last value.
            value.push_back(ch);
            break;
        }
        if (ch == '\n') break;
        if (ch == delimiter_) {
            inValue = true;
            continue;
        }
        (inValue ? value : key).push_back(ch);
    }
    current_ = {Trim(key), Trim(value)};
}
