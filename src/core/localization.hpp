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
    // What Get gives, as the table's own string; null where it gives the default text.
    static const std::string* Find(const std::string& key);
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
    // While hidden it waits: showing it again refreshes it anyway.
    void HandleLanguageChanged() {
        if (isActiveAndEnabled()) Refresh();
    }

    // Joined once for the component's life, not on every show: a label in a
    // recycled list row is shown and hidden as rows are rebound.
    void OnEnable() override {
        Refresh();
        if (checkChange && !joined_) {
            Localization::OnLanguageChanged.Join(this, &LocalizedT::HandleLanguageChanged);
            joined_ = true;
        }
    }
    void OnDestroy() override {
        if (joined_) Localization::OnLanguageChanged.Leave(this, &LocalizedT::HandleLanguageChanged);
        joined_ = false;
    }

protected:
    void ShowText() {
        if (!targetText) return;
        // Compared in place: a row rebound to a label it showed before copies nothing.
        const std::string* found = Localization::Find(key);
        const std::string& shown = found ? *found : defaultText;
        if (shown == targetText->text) return;
        targetText->text = shown;
        targetText->SetAllDirty();
    }

private:
    bool joined_ = false;
};

class LocalizedText : public LocalizedT<vk::Text> {
public:
    void Refresh() override;
};

class LocalizedRichText : public LocalizedT<vk::RichText> {
public:
    void Refresh() override;
};
