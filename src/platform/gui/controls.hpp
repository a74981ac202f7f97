#pragma once
// Buttons, toggles, the single-line input field and the drop-down.
#include <string>
#include <vector>

#include "platform/engine/event.hpp"
#include "platform/engine/object.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/text.hpp"
#include "platform/input/pointer.hpp"

namespace vk {

// A control the player can use; it reacts only while interactable, enabled
// and not locked by a canvas group above it.
class Selectable : public Component {
  public:
    bool interactable = true;
    // The graphic that shows the control (its background, say).
    Ref<Graphic> targetGraphic;
    bool IsInteractable() const;
};

class Button : public Selectable, public IPointerClickHandler {
  public:
    Event<> onClick;
    void OnPointerClick(PointerEventData& e) override;
};

class ToggleGroup;
class InputCaret;

class Toggle : public Selectable, public IPointerClickHandler {
  public:
    // Shown while the toggle is on.
    Ref<Graphic> graphic;
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Raises onValueChanged when the state changes; a group keeps its rule.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    ToggleGroup* group() const { return group_.get(); }
    // Joins (or with null, leaves) a group; joining while on turns the others off.
    void SetGroup(ToggleGroup* g);

    void OnPointerClick(PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();
    bool isOn_ = true;
    Ref<ToggleGroup> group_;
};

// At most one toggle of the group is on; without allowSwitchOff exactly one
// stays on once any is.
class ToggleGroup : public Component {
  public:
    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    const std::vector<Toggle*>& toggles() const { return toggles_; }
    void SetAllTogglesOff(bool notify = true);
    // Turns the others off when t comes on.
    void NotifyToggleOn(Toggle* t, bool notify = true);
    // With no switching off allowed, the first toggle comes on if none is.
    void EnsureValidState();

    void Start() override { EnsureValidState(); }
    void OnDestroy() override;

  private:
    friend class Toggle;
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    std::vector<Toggle*> toggles_;
};

// One line of typed text with a caret. Focus comes with a click and goes with
// Enter, a press elsewhere, another field's focus or disabling.
class InputField : public Selectable, public IPointerClickHandler {
  public:
    Ref<Text> textComponent;
    // Shown while the text is empty.
    Ref<Graphic> placeholder;
    // Characters (not bytes); 0: no limit.
    int characterLimit = 0;
    // Blinks per second of the caret; it blinks on unscaled time.
    float caretBlinkRate = 0.85f;
    Color caretColor = Color::Black();
    // A password: each character is shown as a dot, the text itself only through text().
    bool masked = false;

    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // What the text component shows: the text, or one dot per character when masked.
    std::string shownText() const;
    // Replaces the text (cut to the limit, one line); raises onValueChanged if it changed.
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    static InputField* focused();

    // Typed UTF-8 text at the caret (line breaks, control bytes and broken
    // sequences dropped); ignored without focus.
    void ProcessText(const std::string& typed);
    enum class Key { Backspace, Delete, Left, Right, Home, End, Enter };
    void ProcessKey(Key key);

    // Caret position in characters from the start.
    int caretPosition() const { return caret_; }
    void SetCaretPosition(int p);
    // Whether the caret shows right now.
    bool caretVisible() const;

    void OnPointerClick(PointerEventData& e) override;
    void OnEnable() override { UpdateVisuals(); }
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

  private:
    void Apply(std::string value, bool notify);
    void UpdateVisuals();
    void EnsureCaret();
    Ref<InputCaret> caretGraphic_;
    std::string text_;
    int caret_ = 0;
    bool focused_ = false;
    double focusTime_ = 0;
};

// Draws the focused field's caret over its text.
class InputCaret : public Graphic {
  public:
    Ref<InputField> field;
    bool Raycast(Vec2) const override { return false; }

  protected:
    void OnDraw(const DrawState& state) override;
};

class Dropdown : public Selectable, public IPointerClickHandler {
  public:
    struct OptionData {
        std::string text;
    };
    std::vector<OptionData> options;
    // Shows the chosen option's text.
    Ref<Text> captionText;
    Event<int> onValueChanged;
    // Height of one row of the open list, in interface units.
    float itemHeight = 60;
    int itemFontSize = 32;

    int value() const { return value_; }
    // Clamped to the options; raises onValueChanged when it changes.
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();
    void RefreshShownValue();

    // Opens the list of options under the control; a row's click chooses it.
    void Show();
    void Hide();
    bool expanded() const { return list_ != nullptr; }
    GameObject* listObject() const { return list_.get(); }

    void OnPointerClick(PointerEventData& e) override;
    void OnDisable() override;

  private:
    void Set(int v, bool notify);
    int value_ = 0;
    Ref<GameObject> list_;
};

}  // namespace vk
