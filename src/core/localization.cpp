/*
 * Reads a delimited text table into static lists and answers lookups by key in the current
 * language. Init takes the languages from the first row and the keys from the first column, then
 * raises OnLanguageChanged so that joined labels refresh. A lookup turns a key's position in keys
 * into a position in the language's list, so the two must grow together. FormatText stands apart
 * and works only on its arguments.
 */
#include "core/localization.hpp"

#include <algorithm>

#include "core/x_reader.hpp"
#include "platform/engine/log.hpp"

namespace {
std::string ReplaceBreaks(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 4, "<br>") == 0) {
            out.push_back('\n');
            // The loop's own ++i takes the fourth character: in "a<br>b" the match at 1 moves i to
            // 4, and the next round reads "b" at 5.
            i += 3;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

bool Contains(const std::vector<std::string>& list, const std::string& v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}
}  // namespace

bool Localization::Init(const std::string* text, const std::string& language, char delimiter) {
    if (!text || text->empty()) return false;
    const std::string& s = *text;
    std::size_t row = 0, column = 0;
    std::string cell;
    // Ends the cell collected so far, using row and column as they stand, so it must run before
    // either is moved on.
    auto finish = [&] {
        std::string t = XReader::Trim(cell);
        cell.clear();
        if (row == 0) {
            if (column > 0 && !t.empty() && !Contains(languages, t)) {
                languages.push_back(t);
                // Makes an empty list at once, so the language can be found even when no rows
                // follow.
                languageDictionary[t];
            }
        } else if (column == 0) {
            if (!Contains(keys, t)) keys.push_back(t);
        } else if (column - 1 < languages.size()) {
            languageDictionary[languages[column - 1]].push_back(ReplaceBreaks(t));
        }
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        char ch = s[i];
        bool last = i + 1 == s.size();
        if (ch == delimiter || ch == '\n') {
            finish();
            if (ch == '\n') {
                ++row;
                column = 0;
            } else {
                ++column;
            }
            continue;
        }
        cell.push_back(ch);
        // A last cell with no line break after it would otherwise be lost. A text that ends in a
        // break has already finished its cell above.
        if (last) finish();
    }
    if (languages.empty()) return false;
    // An empty or unknown language falls back to the first one in the table.
    currentLanguage = (!language.empty() && Contains(languages, language)) ? language : languages.front();
    isInited = true;
    OnLanguageChanged.Raise();
    return true;
}

// Leaves currentLanguage and isInited as they were. Until the next Init, Find then logs the
// missing list and returns null.
void Localization::Clear() {
    languages.clear();
    keys.clear();
    languageDictionary.clear();
}

void Localization::Reset() {
    Clear();
    currentLanguage.clear();
    isInited = false;
}

namespace {
// The first language's text for a key, if it has a row for it.
const std::string* DefaultEntry(const std::string& key) {
    if (Localization::languages.empty() || key.empty()) return nullptr;
    auto list = Localization::languageDictionary.find(Localization::languages.front());
    if (list == Localization::languageDictionary.end()) return nullptr;
    auto at = std::find(Localization::keys.begin(), Localization::keys.end(), key);
    if (at == Localization::keys.end()) return nullptr;
    std::size_t index = static_cast<std::size_t>(at - Localization::keys.begin());
    return index < list->second.size() ? &list->second[index] : nullptr;
}
}  // namespace

bool Localization::TryGetDefault(const std::string& key, std::string& text) {
    const std::string* entry = DefaultEntry(key);
    text = entry ? *entry : std::string();
    return entry != nullptr;
}

// The pointer goes into the table itself, so it holds only until the lists change.
const std::string* Localization::Find(const std::string& key) {
    if (currentLanguage.empty()) return nullptr;
    auto list = languageDictionary.find(currentLanguage);
    if (list == languageDictionary.end()) {
        vk::Log::Info("[Editor] languageDictionary cannot find currentLanguage: " + currentLanguage);
        return nullptr;
    }
    auto at = std::find(keys.begin(), keys.end(), key);
    if (at == keys.end()) return nullptr;
    std::size_t index = static_cast<std::size_t>(at - keys.begin());
    if (index >= list->second.size()) return nullptr;
    const std::string& entry = list->second[index];
    // An empty translation falls back to the first language's text, while an unknown key or a list
    // too short gives null.
    if (!entry.empty()) return &entry;
    return DefaultEntry(key);
}

std::string Localization::Get(const std::string& key, const std::string& defaultText) {
    const std::string* found = Find(key);
    return found ? *found : defaultText;
}

std::string FormatText(const std::string& templ, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(templ.size());
    for (std::size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] == '{') {
            std::size_t close = templ.find('}', i + 1);
            // Allows one to three digits: "{12}" has a distance of 3 and passes, "{}" and "{1000}"
            // are copied as they stand. The limit also keeps stoul within range.
            if (close != std::string::npos && close > i + 1 && close - i <= 4) {
                std::string digits = templ.substr(i + 1, close - i - 1);
                if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                    std::size_t n = std::stoul(digits);
                    if (n < args.size()) {
                        out += args[n];
                        // Jumps past the placeholder, so braces inside an argument are not
                        // expanded in turn.
                        i = close;
                        continue;
                    }
                }
            }
        }
        out.push_back(templ[i]);
    }
    return out;
}

void LocalizedText::Refresh() {
    // The base step finds the target text when none is set; ShowText does nothing without one.
    LocalizedT::Refresh();
    ShowText();
}

void LocalizedRichText::Refresh() {
    LocalizedT::Refresh();
    ShowText();
}
