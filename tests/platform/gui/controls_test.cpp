/*
 * Tests the interactive controls through the same input path a player uses: a tap is injected at
 * an object, a frame passes, and the effect is read from the control and its events. The first
 * part covers what a press can reach, given canvas groups, sibling and canvas order, and masks.
 * Then come toggles and their groups, text fields with focus, caret and keyboard events, and the
 * drop-down list. The fixtures build on each other, each adding the controls and the records its
 * tests need.
 */
#include "platform/gui/controls.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gui_test_util.hpp"
#include "platform/gui/mask.hpp"
#include "platform/input/input.hpp"

namespace {

using guitest::GuiTest;
using guitest::HitBox;
using guitest::RectDesc;
using vk::Vec2;

class InteractionTest : public GuiTest {
  protected:
    InteractionTest() { vk::Input::Install(engine); }
    ~InteractionTest() override {
        // Focus is kept outside the fixture and reached by a static call, so a field left focused
        // is released here, while the engine still exists.
        if (auto* f = vk::InputField::focused()) f->DeactivateInputField();
    }
    vk::Button* MakeButton(const std::string& name, vk::GameObject* parent, RectDesc s = {}) {
        auto* rt = Rect(name, parent, s);
        // Gives the button an area that a press can hit.
        With<HitBox>(rt);
        auto* b = With<vk::Button>(rt);
        // All buttons of a test add to the same counter.
        b->onClick.Join([this] { ++clicks; });
        return b;
    }
    void Tap(vk::GameObject* go) {
        // True doesn't mean that this object got the tap: a covered button can be tapped without a
        // click. A failed assertion here leaves only this helper, not the calling test.
        ASSERT_TRUE(vk::Input::InjectTapOn(go));
        Frame();
    }
    int clicks = 0;
};

TEST_F(InteractionTest, CanvasGroupsMultiplyAlphaAndLockEverythingBelow) {
    struct Group {
        float alpha;
        bool interactable, blocks, ignoreParents, enabled;
    };
    // Group values are given in the order alpha, interactable, blocks, ignoreParents, enabled; the
    // last three fields of a row are the results expected for the leaf.
    struct Case {
        const char* name;
        Group outer, inner;
        float alpha;
        bool interactable, blocks;
    } cases[] = {
        {"both open", {0.5f, true, true, false, true}, {0.5f, true, true, false, true}, 0.25f, true, true},
        {"outer locked", {1, false, true, false, true}, {1, true, true, false, true}, 1, false, true},
        {"outer lets input through",
         {1, true, false, false, true},
         {0.8f, true, true, false, true},
         0.8f,
         true,
         false},
        {"inner ignores outer",
         {0.2f, false, false, false, true},
         {0.5f, true, true, true, true},
         0.5f,
         true,
         true},
        {"disabled group counts for nothing",
         {0.2f, false, false, false, false},
         {1, true, true, false, true},
         1,
         true,
         true},
    };
    for (auto& c : cases) {
        auto* outer = Rect("outer", nullptr);
        auto* inner = Rect("inner", outer->gameObject());
        // The leaf has no group of its own, so all its results come from the two groups above it.
        auto* leaf = Rect("leaf", inner->gameObject());
        auto set = [&](vk::RectTransform* rt, const Group& g) {
            auto* cg = With<vk::CanvasGroup>(rt);
            cg->alpha = g.alpha;
            cg->interactable = g.interactable;
            cg->blocksRaycasts = g.blocks;
            cg->ignoreParentGroups = g.ignoreParents;
            cg->SetEnabled(g.enabled);
        };
        set(outer, c.outer);
        set(inner, c.inner);
        // Alphas multiply up the tree: 0.5 * 0.5 = 0.25. An inner group that ignores its parents
        // ends the walk, which gives 0.5 and not 0.5 * 0.2 = 0.1, and a disabled group is passed
        // over.
        EXPECT_NEAR(vk::CanvasGroup::EffectiveAlpha(leaf->gameObject()), c.alpha, 1e-6f) << c.name;
        EXPECT_EQ(vk::CanvasGroup::Interactable(leaf->gameObject()), c.interactable) << c.name;
        EXPECT_EQ(vk::CanvasGroup::BlocksRaycasts(leaf->gameObject()), c.blocks) << c.name;
        // Destroyed at once, so that the next row starts with an empty canvas.
        vk::DestroyImmediate(outer->gameObject());
    }
}

TEST_F(InteractionTest, ButtonClicksOnlyWhileInteractable) {
    auto* panel = Rect("panel", nullptr, {.size = {600, 600}});
    auto* group = With<vk::CanvasGroup>(panel);
    auto* b = MakeButton("ok", panel->gameObject());
    Tap(b->gameObject());
    EXPECT_EQ(clicks, 1);
    b->interactable = false;
    Tap(b->gameObject());
    EXPECT_EQ(clicks, 1);
    b->interactable = true;
    group->interactable = false;  // a popup fading out: its buttons are dead
    Tap(b->gameObject());
    EXPECT_EQ(clicks, 1);
    // The taps refused in between are not kept: after unlocking, just the new tap counts, which
    // makes 2.
    group->interactable = true;
    Tap(b->gameObject());
    EXPECT_EQ(clicks, 2);
}

TEST_F(InteractionTest, BlockingGroupShieldsWhatLiesBelowIt) {
    vk::GameObject* boardObject = nullptr;
    {
        vk::ActivationBatch batch;
        boardObject = vk::CreateObject("board");
        boardObject->AddComponent<vk::BackgroundReceiver>();
    }
    auto* b = MakeButton("below", nullptr, {.size = {300, 300}});
    // Anchors from 0,0 to 1,1 with zero size stretch the cover over the whole parent. As the later
    // sibling it lies above the button.
    auto* cover = Rect("cover", nullptr, {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}});
    With<HitBox>(cover)->color = vk::Color::Clear();  // invisible, still in the way
    auto* group = With<vk::CanvasGroup>(cover);
    // Taken once, so that the raycasts before and after the change ask about the very same point.
    Vec2 p = *vk::GuiLayer::ScreenPointOf(b->gameObject());

    EXPECT_EQ(vk::Input::Raycast(p), cover->gameObject());
    Tap(b->gameObject());
    EXPECT_EQ(clicks, 0);

    // The cover stays where it is, but presses now pass through it to the button.
    group->blocksRaycasts = false;
    EXPECT_EQ(vk::Input::Raycast(p), b->gameObject());
    Tap(b->gameObject());
    EXPECT_EQ(clicks, 1);

    // With no interface under the point the board's layer gets it.
    b->gameObject()->SetActive(false);
    // The background receiver is the last resort: it is found only when no interface element takes
    // the point.
    EXPECT_EQ(vk::Input::Raycast(p), boardObject);
}

TEST_F(InteractionTest, LaterSiblingsAndHigherCanvasesAreHitFirst) {
    auto* a = Rect("a", nullptr, {.size = {400, 400}});
    auto* b = Rect("b", nullptr, {.size = {400, 400}});
    With<HitBox>(a);
    With<HitBox>(b);
    // Both boxes have the same size and centre, so only their order among the siblings decides,
    // and the later one wins.
    Vec2 centre = Screen({540, 960});
    EXPECT_EQ(vk::GuiLayer::HitTest(centre), b->gameObject());

    vk::GameObject* popupRoot = nullptr;
    vk::Canvas* popup = nullptr;
    {
        vk::ActivationBatch batch;
        popupRoot = vk::CreateObject("PopupCanvas");
        popup = popupRoot->AddComponent<vk::Canvas>();
        // Set inside the batch, so the canvas wakes with its final order.
        popup->sortingOrder = 10;
    }
    auto* top = Rect("top", popupRoot, {.size = {100, 100}});
    With<HitBox>(top);
    EXPECT_EQ(vk::GuiLayer::HitTest(centre), top->gameObject());
    // Now below the main canvas, so b is hit again although the popup was created later. The order
    // is read afresh by each hit test.
    popup->sortingOrder = -10;
    EXPECT_EQ(vk::GuiLayer::HitTest(centre), b->gameObject());
}

TEST_F(InteractionTest, MaskCutsHitsOnlyWhileEnabled) {
    auto* view = Rect("view", nullptr, {.size = {400, 400}});
    auto* mask = With<vk::RectMask>(view);
    auto* row = Rect("row", view->gameObject(), {.size = {1000, 100}});
    With<HitBox>(row);
    // The view is 400 wide around 540 and reaches from 340 to 740; the row is 1000 wide and
    // reaches from 40 to 1040. So x = 890 lies on the row but outside the view, where only the
    // mask can stop the hit.
    Vec2 inside = Screen({540, 960}), outside = Screen({540 + 350, 960});
    EXPECT_EQ(vk::GuiLayer::HitTest(inside), row->gameObject());
    EXPECT_EQ(vk::GuiLayer::HitTest(outside), nullptr);
    mask->SetEnabled(false);
    EXPECT_EQ(vk::GuiLayer::HitTest(outside), row->gameObject());
}

// ---------------------------------------------------------------- toggles

class ToggleTest : public InteractionTest {
  protected:
    vk::Toggle* MakeToggle(vk::ToggleGroup* g, bool on, std::vector<std::string>* log,
                           const std::string& name) {
        vk::ActivationBatch batch;
        auto* rt =
            Rect(name, nullptr, {.pos = {0, static_cast<float>(toggles_++) * 150}, .size = {100, 100}});
        With<HitBox>(rt);
        auto* check = Rect(name + "-check", rt->gameObject());
        auto* t = With<vk::Toggle>(rt);
        t->graphic = With<HitBox>(check);
        // The check mark lies on top of the toggle and would otherwise take the press meant for
        // it.
        t->graphic->raycastTarget = false;
        // Set before the group is joined and before the listener is added, so the starting state
        // leaves no entry in the log.
        t->SetIsOnWithoutNotify(on);
        t->SetGroup(g);
        t->onValueChanged.Join([log, name](bool v) { log->push_back(name + (v ? ":on" : ":off")); });
        return t;
    }
    int toggles_ = 0;
};

TEST_F(ToggleTest, ClickFlipsAndReportsTheNewState) {
    std::vector<std::string> log;
    auto* t = MakeToggle(nullptr, false, &log, "sound");
    Tap(t->gameObject());
    EXPECT_TRUE(t->isOn());
    // The check mark follows the state: its graphic is enabled just while the toggle is on.
    EXPECT_TRUE(t->graphic->enabled());
    Tap(t->gameObject());
    EXPECT_FALSE(t->isOn());
    EXPECT_FALSE(t->graphic->enabled());
    t->SetIsOn(false);  // no change, no event
    t->SetIsOnWithoutNotify(true);
    EXPECT_EQ(log, (std::vector<std::string>{"sound:on", "sound:off"}));
}

TEST_F(ToggleTest, GroupKeepsExactlyOneOn) {
    auto* groupObject = Rect("tabs", nullptr);
    auto* group = With<vk::ToggleGroup>(groupObject);
    std::vector<std::string> log;
    auto* global = MakeToggle(group, true, &log, "global");
    auto* friends = MakeToggle(group, false, &log, "friends");
    Frame();
    Tap(friends->gameObject());
    EXPECT_FALSE(global->isOn());
    EXPECT_TRUE(friends->isOn());
    // The group switches the old toggle off before the new one reports on, so a listener never
    // hears of two being on.
    EXPECT_EQ(log, (std::vector<std::string>{"global:off", "friends:on"}));
    log.clear();
    Tap(friends->gameObject());  // the only one on cannot be switched off
    EXPECT_TRUE(friends->isOn());
    EXPECT_TRUE(log.empty());
    // Lifts the rule that one must stay on; the same tap that had no effect above now switches the
    // toggle off.
    group->allowSwitchOff = true;
    Tap(friends->gameObject());
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_EQ(log, (std::vector<std::string>{"friends:off"}));
}

TEST_F(ToggleTest, GroupStartsWithOneOnAndForgetsDestroyedMembers) {
    auto* groupObject = Rect("tabs", nullptr);
    auto* group = With<vk::ToggleGroup>(groupObject);
    std::vector<std::string> log;
    auto* a = MakeToggle(group, false, &log, "a");
    auto* b = MakeToggle(group, false, &log, "b");
    Frame();  // the group's first frame: someone must be on
    // Both began off, and the group picks the member that joined first.
    EXPECT_TRUE(a->isOn());
    EXPECT_FALSE(b->isOn());
    vk::Ref<vk::Toggle> ra = a;
    vk::Destroy(a->gameObject());
    Frame();
    EXPECT_FALSE(ra);
    // The destroyed toggle left the group by itself; a stale entry would leave a dangling pointer
    // in the list.
    EXPECT_EQ(group->toggles().size(), 1u);
    b->SetIsOn(true);
    EXPECT_EQ(group->ActiveToggles(), (std::vector<vk::Toggle*>{b}));
}

// ---------------------------------------------------------------- input field

class InputFieldTest : public InteractionTest {
  protected:
    InputFieldTest() {
        auto* rt = Rect("name", nullptr, {.size = {600, 80}});
        With<HitBox>(rt);
        auto* label = Rect("Text", rt->gameObject(), {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}});
        auto* hint = Rect("Placeholder", rt->gameObject(), {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}});
        // The label and the hint are children of the field's own object, so a press on either of
        // them still belongs to the field.
        field = With<vk::InputField>(rt);
        text = With<vk::Text>(label);
        field->textComponent = text;
        field->placeholder = With<vk::Text>(hint);
        field->onValueChanged.Join([this](const std::string& s) { changes.push_back(s); });
        field->onEndEdit.Join([this](const std::string& s) { ended.push_back(s); });
    }
    // Needed because the base destructor runs later and deactivates a focused field, which raises
    // onEndEdit. By then the list that the listener appends to is already destroyed.
    ~InputFieldTest() override { field->onEndEdit.Clear(); }
    vk::InputField* field = nullptr;
    vk::Text* text = nullptr;
    // changes gets the full text after each edit, ended the final text once per editing session.
    std::vector<std::string> changes, ended;
};

TEST_F(InputFieldTest, TypingNeedsFocusAndEditsAtTheCaret) {
    // Without focus the text is dropped, not kept for later.
    field->ProcessText("ignored");
    EXPECT_EQ(field->text(), "");
    Tap(field->gameObject());
    ASSERT_TRUE(field->isFocused());
    EXPECT_EQ(vk::InputField::focused(), field);
    // Home and Right put the caret behind the H, so the e completes "Hello". End then moves it
    // back to the end for the next word.
    field->ProcessText("Hllo");
    field->ProcessKey(vk::InputField::Key::Home);
    field->ProcessKey(vk::InputField::Key::Right);
    field->ProcessText("e");
    field->ProcessKey(vk::InputField::Key::End);
    field->ProcessText(" wörld");
    field->ProcessKey(vk::InputField::Key::Backspace);  // a whole two-byte letter goes
    EXPECT_EQ(field->text(), "Hello wörl");
    // The caret counts characters, not bytes: "Hello wörl" has 10 characters but 11 bytes, as the
    // ö takes two.
    EXPECT_EQ(field->caretPosition(), 10);
    // Two steps left bring the caret from 10 to 8, in front of the r, which Delete then removes.
    // The step over characters must not stop inside a multi-byte letter.
    field->ProcessKey(vk::InputField::Key::Left);
    field->ProcessKey(vk::InputField::Key::Left);
    field->ProcessKey(vk::InputField::Key::Delete);
    EXPECT_EQ(field->text(), "Hello wöl");
    EXPECT_EQ(text->text, "Hello wöl");
    // The hint hides as soon as there is text.
    EXPECT_FALSE(field->placeholder->enabled());
    EXPECT_EQ(changes.back(), "Hello wöl");
    // Enter ends the editing instead of adding a line, and reports the text exactly once.
    field->ProcessKey(vk::InputField::Key::Enter);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Hello wöl"}));
}

TEST_F(InputFieldTest, AMaskedFieldShowsOneDotPerCharacterAndKeepsTheText) {
    field->masked = true;
    field->ActivateInputField();
    field->ProcessText("pä55");
    EXPECT_EQ(field->text(), "pä55");
    // Four characters in five bytes give four dots, so the mask is counted by character.
    EXPECT_EQ(text->text, "\u2022\u2022\u2022\u2022");
    field->ProcessKey(vk::InputField::Key::Backspace);
    EXPECT_EQ(text->text, "\u2022\u2022\u2022");
    // Only the display is masked; listeners and text() get the real text.
    EXPECT_EQ(changes.back(), "pä5");
}

TEST_F(InputFieldTest, OneLineWithinTheLimitAndNoMarkup) {
    field->characterLimit = 5;
    field->ActivateInputField();
    // Line breaks, tabs and other control characters are dropped, so only a, b and c remain.
    field->ProcessText("a\nb\tc\x01");
    EXPECT_EQ(field->text(), "abc");
    // The literal is split because a hex escape takes all hex digits that follow: \xfe directly
    // before an e would be read as one longer number. With abc already there, d and e fill the
    // limit of 5 and fgh is cut.
    field->ProcessText(
        "d\xff\xfe"
        "e"
        "fgh");  // broken bytes dropped, the rest cut at the limit
    EXPECT_EQ(field->text(), "abcde");
    field->SetText("<b>x</b>");
    // The limit holds for text set by code too: the first 5 of 8 characters stay, even if that
    // cuts a tag.
    EXPECT_EQ(field->text(), "<b>x<");
    EXPECT_FALSE(text->supportRichText);  // typed tags show as typed
}

TEST_F(InputFieldTest, FocusMovesAndCaretBlinksOnTheClock) {
    auto* other = Rect("motto", nullptr, {.pos = {0, 300}, .size = {600, 80}});
    auto* second = With<vk::InputField>(other);
    field->caretBlinkRate = 1;  // on for 0.5 s, off for 0.5 s
    field->ActivateInputField();
    EXPECT_TRUE(field->caretVisible());
    // At one blink per second 0.6 s falls into the dark half of the first cycle, and 30 more
    // frames reach 1.1 s, the lit half of the second.
    Frames(36);  // 0.6 s
    EXPECT_FALSE(field->caretVisible());
    Frames(30);  // 1.1 s
    EXPECT_TRUE(field->caretVisible());
    second->ActivateInputField();
    EXPECT_FALSE(field->isFocused());
    // Only one field can have focus, so activating the second ends the first one's editing with
    // its event.
    EXPECT_EQ(ended.size(), 1u);
    // Deactivating the object of the focused field releases the focus, so later keys don't go to a
    // hidden field.
    second->gameObject()->SetActive(false);
    EXPECT_EQ(vk::InputField::focused(), nullptr);
}

TEST_F(InputFieldTest, KeyboardEventsReachTheFocusedFieldAndAPressElsewhereEndsEditing) {
    auto event = [](Uint32 type) {
        // Zeroed first, since only the fields that a test needs are filled in.
        SDL_Event e{};
        e.type = type;
        return e;
    };
    SDL_Event typed = event(SDL_TEXTINPUT);
    // The event holds its text in a fixed array, so the copy is bounded by the size of that array.
    std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "Anna");
    vk::GuiLayer::HandleEvent(typed);
    EXPECT_EQ(field->text(), "");  // nobody has focus
    field->ActivateInputField();
    vk::GuiLayer::HandleEvent(typed);
    SDL_Event back = event(SDL_KEYDOWN);
    back.key.keysym.sym = SDLK_BACKSPACE;
    vk::GuiLayer::HandleEvent(back);
    EXPECT_EQ(field->text(), "Ann");

    // A point on the label, a child of the field. Pressing there must count as inside, or a tap to
    // place the caret would end the editing.
    Vec2 on = *vk::GuiLayer::ScreenPointOf(text->gameObject());
    SDL_Event press = event(SDL_MOUSEBUTTONDOWN);
    press.button.x = static_cast<int>(on.x);
    press.button.y = static_cast<int>(on.y);
    vk::GuiLayer::HandleEvent(press);  // on its own text: still editing
    EXPECT_TRUE(field->isFocused());
    // A spot near the window's corner, away from the field, so the press ends the editing and
    // reports the text.
    press.button.x = 10;
    press.button.y = 10;
    vk::GuiLayer::HandleEvent(press);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Ann"}));
}

// ---------------------------------------------------------------- drop-down

TEST_F(InteractionTest, DropdownChoosesAnOptionFromItsList) {
    auto* rt = Rect("presets", nullptr, {.size = {400, 60}});
    With<HitBox>(rt);
    auto* caption = With<vk::Text>(Rect("Label", rt->gameObject()));
    auto* d = With<vk::Dropdown>(rt);
    d->captionText = caption;
    std::vector<int> values;
    d->onValueChanged.Join([&](int v) { values.push_back(v); });
    d->AddOptions({"Off", "Hall", "Cave"});
    // Adding options to an empty list shows the first one without an event: the list of values
    // later holds just the chosen 2.
    EXPECT_EQ(caption->text, "Off");

    Tap(d->gameObject());
    ASSERT_TRUE(d->expanded());
    // Items are numbered from 0, so Item 2 is the third option, "Cave". The list exists only while
    // the drop-down is expanded.
    vk::GameObject* item = d->listObject()->FindChild("List/Item 2");
    ASSERT_NE(item, nullptr);
    Tap(item);
    EXPECT_FALSE(d->expanded());
    EXPECT_EQ(d->value(), 2);
    EXPECT_EQ(caption->text, "Cave");
    EXPECT_EQ(values, (std::vector<int>{2}));

    d->SetValue(7);  // clamped to the last option: no change
    // With three options 7 becomes 2, which is already the value, so no second event follows.
    EXPECT_EQ(values.size(), 1u);
    Tap(d->gameObject());
    // listObject() covers more than the visible list, so a tap on it outside the items means to
    // dismiss.
    Tap(d->listObject());  // beside the list: closes, keeps the value
    EXPECT_FALSE(d->expanded());
    EXPECT_EQ(d->value(), 2);
    d->ClearOptions();
    EXPECT_EQ(caption->text, "");
}

TEST_F(InteractionTest, DropdownListOpensUpwardsNearTheBottom) {
    struct Case {
        float y;  // the control's distance from the window's bottom edge, canvas units
        bool below;
    } cases[] = {{1500, true}, {100, false}};
    for (auto& c : cases) {
        // Anchor and pivot sit at the bottom centre, so c.y is the height of the control's lower
        // edge above the window's bottom.
        auto* rt = Rect("presets", nullptr, {{.5f, 0}, {.5f, 0}, {.5f, 0}, {0, c.y}, {400, 60}});
        auto* d = With<vk::Dropdown>(rt);
        d->AddOptions({"Off", "Hall", "Cave", "Arena"});
        d->Show();
        ASSERT_TRUE(d->expanded());
        vk::Rect list = vk::RectTransform::Of(d->listObject()->FindChild("List"))->WorldBounds();
        vk::Rect self = rt->WorldBounds();
        // Four options at the control's own height of 60 make 240. At y = 100 only 100 units are
        // free below, so the list opens upwards; at 1500 it fits below. In both cases it touches
        // the control's edge, with y growing upwards.
        EXPECT_NEAR(list.height, 240, 0.01f);
        EXPECT_NEAR(list.width, 400, 0.01f);
        if (c.below)
            EXPECT_NEAR(list.yMax(), self.y, 0.01f);
        else
            EXPECT_NEAR(list.y, self.yMax(), 0.01f);
        d->Hide();
        // Removed at once, so that the next case finds no control left from this one.
        vk::DestroyImmediate(rt->gameObject());
    }
}

}  // namespace
