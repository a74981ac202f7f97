/*
 * Turns clicks, keys and typed text into control state, and raises events when that state changes.
 * Toggles, text fields and drop-downs each have a quiet setter and a notifying one that share a
 * private method, which checks the value, stores it, refreshes the visuals and raises the event
 * last. Toggles in a group also change each other through the group. At most one text field holds
 * focus, tracked in a file-wide handle, and text is edited as whole characters so that the caret
 * never lands inside a UTF-8 sequence.
 */
#include "platform/gui/controls.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/engine/time.hpp"
#include "platform/gui/canvas.hpp"

namespace vk {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::Interactable(gameObject());
}

// ---------------------------------------------------------------- Button

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) onClick.Raise();
}

// ---------------------------------------------------------------- Toggle

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}
void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

// Setting the present state does nothing and raises nothing. The group's rule applies only while
// both the toggle and its group are active.
void Toggle::Set(bool on, bool notify) {
    if (isOn_ == on) return;
    ToggleGroup* g = group_.get();
    bool grouped = g && g->isActiveAndEnabled() && isActiveAndEnabled();
    if (grouped && !on && !g->allowSwitchOff) {
        // The last toggle on in a group that needs one stays on, and nothing changed.
        bool other = false;
        for (Toggle* t : g->toggles_) other = other || (t != this && t->isOn_);
        if (!other) return;
    }
    // Stored before the group is told, so listeners of the toggles going off already see this one
    // on. When B replaces A, A raises false first and then B raises true.
    isOn_ = on;
    if (grouped && on) g->NotifyToggleOn(this, notify);
    ShowGraphic();
    if (notify) onValueChanged.Raise(isOn_);
}

void Toggle::ShowGraphic() {
    if (Graphic* gr = graphic.get()) gr->SetEnabled(isOn_);
}

// Leaves the old group before joining the new one. An inactive toggle only remembers its group and
// registers in OnEnable.
void Toggle::SetGroup(ToggleGroup* g) {
    if (ToggleGroup* old = group_.get()) old->Unregister(this);
    group_ = g;
    if (g && isActiveAndEnabled()) {
        g->Register(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

// A toggle that is already on when enabled turns the others in its group off, and their listeners
// hear of it.
void Toggle::OnEnable() {
    if (ToggleGroup* g = group_.get()) {
        g->Register(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
    ShowGraphic();
}

// Leaves the group's list but keeps group_, so the next OnEnable joins again. While disabled, it
// doesn't count towards the group's rule.
void Toggle::OnDisable() {
    if (ToggleGroup* g = group_.get()) g->Unregister(this);
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.get()) g->Unregister(this);
}

// ---------------------------------------------------------------- ToggleGroup

void ToggleGroup::Register(Toggle* t) {
    // SetGroup and OnEnable can both register the same toggle, so duplicates are refused.
    if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
    std::erase(toggles_, t);
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles_)
        if (t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
    // Loops over a copy because a listener may make toggles join or leave, which would upset
    // iteration over toggles_.
    auto copy = toggles_;
    for (Toggle* t : copy) {
        if (t == on || !t->isOn()) continue;
        // Written directly, not through Set, so the group's rule isn't run again for each toggle
        // going off.
        t->isOn_ = false;
        t->ShowGraphic();
        if (notify) t->onValueChanged.Raise(false);
    }
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool keep = allowSwitchOff;
    // Set refuses to turn off the last toggle of a strict group, so the rule is lifted for the
    // loop and then restored.
    allowSwitchOff = true;
    auto copy = toggles_;
    for (Toggle* t : copy) t->Set(false, notify);
    allowSwitchOff = keep;
}

// Order of registration decides: with none on the first toggle comes on, and with several on the
// first of those stays.
void ToggleGroup::EnsureValidState() {
    if (allowSwitchOff || toggles_.empty()) return;
    if (!AnyTogglesOn()) {
        toggles_.front()->Set(true, true);
        return;
    }
    auto on = ActiveToggles();
    if (on.size() > 1) NotifyToggleOn(on.front());
}

// Toggles can outlive the group, so their links to it are cut.
void ToggleGroup::OnDestroy() {
    auto copy = toggles_;
    for (Toggle* t : copy) t->group_.reset();
    toggles_.clear();
}

// ---------------------------------------------------------------- InputField

namespace {
// A handle, so a field freed without its destroy hook never dangles here.
Ref<InputField> g_focused;

// Length of a UTF-8 sequence from its first byte: 0xC3 shifted right by 5 is 6, so 2 bytes.
// Returns 0 for a byte that can't start a sequence, such as a continuation byte.
std::size_t SeqLen(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 6) return 2;
    if ((c >> 4) == 14) return 3;
    if ((c >> 3) == 30) return 4;
    return 0;
}

// Whole characters only, one line, no control bytes.
std::vector<std::string> Chars(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = SeqLen(c);
        bool ok = n > 0 && i + n <= s.size();
        // Each following byte must have the form 10xxxxxx.
        for (std::size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (!ok) {
            // Skips a single byte, so reading picks up again at the next valid start.
            ++i;
            continue;
        }
        // Line breaks are below 0x20, so this also keeps the text to one line.
        if (!(n == 1 && (c < 0x20 || c == 0x7F))) out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

std::string Join(const std::vector<std::string>& cs, std::size_t from = 0,
                 std::size_t to = std::string::npos) {
    std::string out;
    to = std::min(to, cs.size());
    for (std::size_t i = from; i < to; ++i) out += cs[i];
    return out;
}
}  // namespace

InputField* InputField::focused() {
    return g_focused.get();
}

void InputField::SetText(const std::string& value) {
    Apply(value, true);
}
void InputField::SetTextWithoutNotify(const std::string& value) {
    Apply(value, false);
}

// The text is cleaned and cut before the comparison, so input that differs only in dropped bytes
// counts as unchanged. The caret is clamped to the new length: from 5 it moves to 3 when the text
// becomes "abc".
void InputField::Apply(std::string value, bool notify) {
    auto cs = Chars(value);
    if (characterLimit > 0 && static_cast<int>(cs.size()) > characterLimit) cs.resize(characterLimit);
    value = Join(cs);
    caret_ = std::clamp(caret_, 0, static_cast<int>(cs.size()));
    if (value == text_) return;
    text_ = std::move(value);
    UpdateVisuals();
    if (notify) onValueChanged.Raise(text_);
}

void InputField::SetCaretPosition(int p) {
    caret_ = std::clamp(p, 0, static_cast<int>(Chars(text_).size()));
    // Restarts the blink, so the caret shows straight after a move.
    focusTime_ = Engine::Current() ? Time::unscaledTime() : 0;
}

// Only the new characters are cut to fit, never the existing text: with a limit of 5 and 3
// characters present, typing 4 inserts the first 2. The caret ends after the inserted part.
void InputField::ProcessText(const std::string& typed) {
    if (!focused_ || !IsInteractable()) return;
    auto cs = Chars(text_);
    auto add = Chars(typed);
    if (characterLimit > 0) {
        int room = std::max(0, characterLimit - static_cast<int>(cs.size()));
        if (static_cast<int>(add.size()) > room) add.resize(room);
    }
    if (add.empty()) return;
    int at = std::clamp(caret_, 0, static_cast<int>(cs.size()));
    cs.insert(cs.begin() + at, add.begin(), add.end());
    text_ = Join(cs);
    caret_ = at + static_cast<int>(add.size());
    UpdateVisuals();
    onValueChanged.Raise(text_);
}

// Backspace and Delete fall through to the shared update below the switch, and at either end of
// the text they change nothing and raise nothing. The other keys return early because they leave
// the text as it is.
void InputField::ProcessKey(Key key) {
    if (!focused_ || !IsInteractable()) return;
    auto cs = Chars(text_);
    int n = static_cast<int>(cs.size());
    caret_ = std::clamp(caret_, 0, n);
    bool changed = false;
    switch (key) {
        case Key::Backspace:
            if (caret_ > 0) {
                cs.erase(cs.begin() + caret_ - 1);
                --caret_;
                changed = true;
            }
            break;
        case Key::Delete:
            if (caret_ < n) {
                cs.erase(cs.begin() + caret_);
                changed = true;
            }
            break;
        case Key::Left:
            SetCaretPosition(caret_ - 1);
            return;
        case Key::Right:
            SetCaretPosition(caret_ + 1);
            return;
        case Key::Home:
            SetCaretPosition(0);
            return;
        case Key::End:
            SetCaretPosition(n);
            return;
        case Key::Enter:
            DeactivateInputField();
            return;
    }
    if (!changed) return;
    text_ = Join(cs);
    UpdateVisuals();
    onValueChanged.Raise(text_);
}

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable()) return;
    // The old field is closed first, so its onEndEdit is raised and its SDL_StopTextInput runs
    // before text input starts for this one.
    if (InputField* f = g_focused.get(); f && f != this) f->DeactivateInputField();
    g_focused = this;
    focused_ = true;
    caret_ = static_cast<int>(Chars(text_).size());
    focusTime_ = Engine::Current() ? Time::unscaledTime() : 0;
    // Without SDL video, as in a headless run, focus still works but SDL isn't called.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
    EnsureCaret();
    UpdateVisuals();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a listener that calls this again returns at once and onEndEdit
    // isn't raised twice.
    focused_ = false;
    if (g_focused.get() == this) {
        g_focused.reset();
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    }
    UpdateVisuals();
    onEndEdit.Raise(text_);
}

// Visible for the first half of each period: at 0.85 blinks a second the period is about 1.18 s,
// so it shows for about 0.59 s. A rate of 0 or less, or no engine, gives a steady caret.
bool InputField::caretVisible() const {
    if (!focused_) return false;
    if (caretBlinkRate <= 0 || !Engine::Current()) return true;
    double period = 1.0 / caretBlinkRate;
    double t = std::fmod(Time::unscaledTime() - focusTime_, period);
    return t < period / 2;
}

std::string InputField::shownText() const {
    if (!masked) return text_;
    std::string dots;
    for (std::size_t at = 0; at < text_.size();) {
        std::size_t n = SeqLen(static_cast<unsigned char>(text_[at]));
        // Steps at least one byte, so the loop ends even on a byte that starts no sequence.
        at += n ? n : 1;
        dots += "\u2022";
    }
    return dots;
}

void InputField::UpdateVisuals() {
    if (Text* t = textComponent.get()) {
        // Typed text is shown as typed: tags are not markup here.
        t->supportRichText = false;
        t->text = shownText();
    }
    if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

// Runs on each activation but builds the caret once. It is a child stretched over the text's
// rectangle, so both share the same box when drawn.
void InputField::EnsureCaret() {
    Text* t = textComponent.get();
    if (caretGraphic_ || !t) return;
    GameObject* go = CreateObject("Caret", t->gameObject());
    if (!go) return;
    auto* rt = RectTransform::Ensure(go);
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    auto* c = go->AddComponent<InputCaret>();
    c->field = this;
    c->raycastTarget = false;
    caretGraphic_ = c;
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}
void InputField::OnDisable() {
    DeactivateInputField();
}
// Only drops the shared handle; onEndEdit isn't raised from here.
void InputField::OnDestroy() {
    if (g_focused.get() == this) g_focused.reset();
}
void InputField::LateUpdate() {
    if (Graphic* c = caretGraphic_.get()) c->color = caretColor;
}

void InputCaret::OnDraw(const DrawState& state) {
    InputField* f = field.get();
    Text* t = f ? f->textComponent.get() : nullptr;
    RectTransform* rt = rectTransform();
    if (!f || !t || !rt || !f->caretVisible() || !state.renderer) return;
    Rect box = rt->rect();
    // Measured on the shown text, since a dot can differ from the real character in both width and
    // byte count.
    const std::string s = f->shownText();
    // Byte offset of the caret's character.
    std::size_t at = 0;
    for (int k = 0; k < f->caretPosition() && at < s.size(); ++k) {
        std::size_t n = SeqLen(static_cast<unsigned char>(s[at]));
        at += n ? n : 1;
    }
    float full = t->MeasureWidth(s);
    float before = t->MeasureWidth(s.substr(0, at));
    int a = static_cast<int>(t->alignment);
    // The remainder by 3 gives the column (0, 0.5 or 1 of the free width) and the quotient gives
    // the row. With a box 200 wide, text 80 wide and column 1, the text starts at 60; with 30
    // before the caret, the caret stands at 90.
    float x = box.x + (box.width - full) * ((a % 3) * 0.5f) + before;
    float h = t->lineHeight();
    float top = box.yMax() - (box.height - h) * ((a / 3) * 0.5f);
    Quad q;
    // In y-up space the rectangle starts at its lower edge, hence top - h.
    q.rect = {x, top - h, 3, h};
    q.transform = ScreenMatrix(state);
    q.color = DrawColor(state, color);
    q.yUp = true;
    state.renderer->Draw(q);
}

// ---------------------------------------------------------------- Dropdown

void Dropdown::SetValue(int v) {
    Set(v, true);
}
void Dropdown::SetValueWithoutNotify(int v) {
    Set(v, false);
}

// Clamps to the options, so with 3 of them 7 becomes 2, and with none the value is 0. An unchanged
// value still refreshes the caption, because the option's text may have been edited.
void Dropdown::Set(int v, bool notify) {
    int n = static_cast<int>(options.size());
    v = n == 0 ? 0 : std::clamp(v, 0, n - 1);
    if (v == value_) {
        RefreshShownValue();
        return;
    }
    value_ = v;
    RefreshShownValue();
    if (notify) onValueChanged.Raise(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (auto& t : texts) options.push_back({t});
    // The present value may only now have an option to show.
    RefreshShownValue();
}

// Goes back to 0 without raising onValueChanged.
void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    Text* c = captionText.get();
    if (!c) return;
    int n = static_cast<int>(options.size());
    c->text = (value_ >= 0 && value_ < n) ? options[value_].text : std::string();
}

// Builds the list anew at each opening, so changed options show up the next time. Does nothing if
// a list is open, there are no options, or the control has no canvas above it.
void Dropdown::Show() {
    if (list_ || !IsInteractable() || options.empty()) return;
    Canvas* canvas = GetComponentInParent<Canvas>();
    RectTransform* self = RectTransform::Of(gameObject());
    if (!canvas || !self) return;
    // Over everything else of the canvas: a full-size blocker that closes the
    // list when tapped beside it, and the rows.
    GameObject* root = CreateObject("Dropdown List", canvas->gameObject());
    auto* rrt = RectTransform::Ensure(root);
    rrt->SetAnchors({0, 0}, {1, 1});
    rrt->SetSizeDelta({0, 0});
    auto* blocker = root->AddComponent<Image>();
    blocker->color = Color::Clear();
    root->AddComponent<Button>()->onClick.Join(this, [this] { Hide(); });

    RectTransform* crt = canvas->rectTransform();
    Vec2 corners[4];
    self->GetWorldCorners(corners);
    // Corners are brought into canvas units because itemHeight and the canvas rectangle are in
    // those units too.
    Mat2D toCanvas = crt->WorldMatrix().Inverse();
    Vec2 bottomLeft = toCanvas.Apply(corners[0]);
    Vec2 topLeft = toCanvas.Apply(corners[1]);
    float width = toCanvas.Apply(corners[3]).x - bottomLeft.x;
    float height = itemHeight * static_cast<float>(options.size());
    Rect cr = crt->rect();
    // Below the control, or above it when the window ends first.
    Vec2 top = bottomLeft.y - height >= cr.y ? bottomLeft : Vec2{topLeft.x, topLeft.y + height};

    GameObject* panel = CreateObject("List", root);
    auto* prt = RectTransform::Ensure(panel);
    prt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    prt->SetPivot({0, 1});
    prt->SetSizeDelta({width, height});
    // The panel is anchored to the canvas centre, so the centre is subtracted from its top-left
    // corner.
    prt->SetAnchoredPosition({top.x - (cr.x + cr.width / 2), top.y - (cr.y + cr.height / 2)});
    panel->AddComponent<Image>()->color = Color::White();
    for (int i = 0; i < static_cast<int>(options.size()); ++i) {
        GameObject* item = CreateObject("Item " + std::to_string(i), panel);
        auto* irt = RectTransform::Ensure(item);
        irt->SetAnchors({0, 1}, {1, 1});
        irt->SetPivot({0.5f, 1});
        irt->SetSizeDelta({0, itemHeight});
        // Rows hang from the panel's top edge: row 2 sits at -120 with the default height.
        irt->SetAnchoredPosition({0, -itemHeight * static_cast<float>(i)});
        item->AddComponent<Image>()->color = i == value_ ? Color::Hex(0xDDDDDD) : Color::White();
        // The index is captured by value, as the loop variable is gone by the time of the click.
        item->AddComponent<Button>()->onClick.Join(this, [this, i] {
            SetValue(i);
            Hide();
        });
        GameObject* label = CreateObject("Item Label", item);
        auto* lrt = RectTransform::Ensure(label);
        lrt->SetAnchors({0, 0}, {1, 1});
        // Stretched to the row but 20 units narrower, which keeps the text off the edges.
        lrt->SetSizeDelta({-20, 0});
        auto* t = label->AddComponent<Text>();
        t->text = options[i].text;
        t->fontSize = itemFontSize;
        t->color = Color::Black();
        t->alignment = TextAnchor::MiddleLeft;
        t->supportRichText = false;
        t->raycastTarget = false;
    }
    list_ = root;
}

void Dropdown::Hide() {
    if (GameObject* l = list_.get()) Destroy(l);
    // Reset here so that expanded() turns false at once, whenever Destroy takes effect.
    list_.reset();
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    if (list_)
        Hide();
    else
        Show();
}

// The list hangs under the canvas, not under this control, so it wouldn't disappear with the
// control by itself.
void Dropdown::OnDisable() {
    Hide();
}

}  // namespace vk
