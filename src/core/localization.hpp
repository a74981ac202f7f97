#pragma once
// The display texts by key and language, and the components that show one key.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/event.hpp"
#include "platform/engine/object.hpp"
#include "platform/gui/text.hpp"

class Localization {
public:
    static inline std::vector<std::string> languages;
    static inline std::vector<std::string> keys;
    static inline std::map<std::string, std::vector<std::string>> languageDictionary;
    static inline std::string currentLanguage;
    static inline bool isInited = false;
    static inline vk::Event<> OnLanguageChanged;

    // Adds the text's rows (no clearing first); true when the table has a language.
    static bool Init(const std::string* text, const std::string& language, char delimiter = '\t');
    static bool Init(const std::string& text, const std::string& language, char delimiter = '\t') {
        return Init(&text, language, delimiter);
    }
    static void Clear();
    static std::string Get(const std::string& key, const std::string& defaultText);
    static bool TryGetDefault(const std::string& key, std::string& text);
    // Back to the empty table of a fresh start (tests).
    static void Reset();
};

// Fills "{0}", "{1}", ... in a template; placeholders without an argument stay as they are.
std::string FormatText(const std::string& templ, const std::vector<std::string>& args);

// Shows the text of one key on a text component of kind T.
template <class T>
class LocalizedT : public vk::Component {
public:
    // Found on the same object when left empty; weak, as the text may go first.
    vk::Ref<T> targetText;
    std::string key;
    bool checkChange = false;
    std::string defaultText;

    virtual void Refresh() {
        if (!targetText) targetText = GetComponent<T>();
    }
    void HandleLanguageChanged() { Refresh(); }

    void OnEnable() override {
        Refresh();
        if (checkChange) Localization::OnLanguageChanged.Join(this, &LocalizedT::HandleLanguageChanged);
    }
    void OnDisable() override {
        if (checkChange) Localization::OnLanguageChanged.Leave(this, &LocalizedT::HandleLanguageChanged);
    }

protected:
    void ShowText() {
        if (!targetText) return;
        targetText->text = Localization::Get(key, defaultText);
        targetText->SetAllDirty();
    }
};

class LocalizedText : public LocalizedT<vk::Text> {
public:
    void Refresh() override;
};

class LocalizedRichText : public LocalizedT<vk::RichText> {
public:
    void Refresh() override;
};
