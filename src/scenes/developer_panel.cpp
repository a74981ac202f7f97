#include "scenes/developer_panel.hpp"

#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "scenes/ui_kit.hpp"
#include "services/test_tool.hpp"

namespace scenes {
namespace {

using namespace kit;

// Shows a switch's on or off look from its toggle's state.
class SwitchLook : public vk::Component {
  public:
    vk::Ref<vk::Toggle> toggle;
    vk::Ref<vk::GameObject> on, offKnob;
    void LateUpdate() override {
        bool isOn = toggle && toggle->isOn();
        if (on && on->activeSelf() != isOn) on->SetActive(isOn);
        if (offKnob && offKnob->activeSelf() == isOn) offKnob->SetActive(!isOn);
    }
};

// A switch: a grey track with its knob on the left; when on, the accent
// track with the knob on the right covers it.
vk::Toggle* Switch(vk::GameObject* parent, const std::string& name, vk::Vec2 position) {
    constexpr vk::Vec2 kTrack{168, 92};
    auto* go = vk::CreateObject(name, parent);
    Place(go, {1, 1}, kTrack, position);
    auto* track = Rounded(go, kTrack, 46, kDivider);
    auto* offKnob = Shape(go, "Knob", vk::ProceduralArt::Circle(72), {72, 72}, kCard, {0, 0.5f}, {46, 0});
    auto* on = vk::CreateObject("On", go);
    Stretch(on);
    auto* onTrack = Rounded(on, kTrack, 46, kAccent);
    onTrack->raycastTarget = false;
    Shape(on, "Knob", vk::ProceduralArt::Circle(72), {72, 72}, kCard, {1, 0.5f}, {-46, 0});
    auto* toggle = go->AddComponent<vk::Toggle>();
    toggle->targetGraphic = track;
    toggle->SetIsOnWithoutNotify(false);
    auto* look = go->AddComponent<SwitchLook>();
    look->toggle = toggle;
    look->on = on;
    look->offKnob = offKnob->gameObject();
    on->SetActive(false);
    return toggle;
}

// One row: what the switch does, a line on what it means, and the switch.
vk::Toggle* Row(vk::GameObject* card, const std::string& name, const std::string& title, const std::string& detail,
                float top) {
    auto* heading = Label(card, name + "Title", title, kBody, kInk, vk::FontStyle::Bold, vk::TextAnchor::MiddleLeft);
    Place(heading->gameObject(), {0, 1}, {560, 64}, {72 + 280, top - 32});
    auto* line = Label(card, name + "Detail", detail, kCaption, kMuted, vk::FontStyle::Normal, vk::TextAnchor::MiddleLeft);
    Place(line->gameObject(), {0, 1}, {560, 52}, {72 + 280, top - 96});
    return Switch(card, name + "Toggle", {-72 - 84, top - 64});
}

}  // namespace

vk::GameObject* BuildDeveloperPanel(bool allowed) {
    auto* canvas = vk::CreateObject("DeveloperCanvas");
    vk::RectTransform::Ensure(canvas);
    canvas->AddComponent<vk::Canvas>()->sortingOrder = kDeveloperCanvasOrder;
    auto* tool = canvas->AddComponent<TestTool>();
    tool->allowed = allowed;

    // Nothing to find, and nothing in the way, where the deployment does not allow the panel.
    if (allowed) {
        auto* target = vk::CreateObject("TestButton", canvas);
        Place(target, {0, 1}, {72, 72}, {36, -36});
        target->AddComponent<vk::Image>()->color = vk::Color(0, 0, 0, 0);
        auto* tapper = target->AddComponent<TestButton>();
        target->AddComponent<vk::Button>()->onClick.Join(tapper, &TestButton::OnClick);
    }

    auto* root = vk::CreateObject("DeveloperPanel", canvas);
    Stretch(root);
    tool->root = root;
    auto* backdrop = vk::CreateObject("Backdrop", root);
    Stretch(backdrop);
    backdrop->AddComponent<vk::Image>()->color = kBackdrop;

    constexpr vk::Vec2 kCardSize{888, 980};
    auto* card = vk::CreateObject("Card", root);
    Place(card, {0.5f, 0.5f}, kCardSize, {0, 0});
    Rounded(card, kCardSize, 24, kCard);

    auto* title = Label(card, "Title", "Developer", kHeading, kInk, vk::FontStyle::Bold, vk::TextAnchor::MiddleLeft);
    Place(title->gameObject(), {0, 1}, {600, 96}, {72 + 300, -48 - 48});
    auto* close = vk::CreateObject("CloseButton", card);
    Place(close, {1, 1}, {112, 112}, {-40 - 56, -40 - 56});
    auto* closeHit = close->AddComponent<vk::Image>();
    closeHit->color = vk::Color(0, 0, 0, 0);
    Icon(close, "Icon", vk::ShapeKind::Close, 52, kMuted, {0.5f, 0.5f}, {0, 0});
    auto* closeButton = close->AddComponent<vk::Button>();
    closeButton->targetGraphic = closeHit;
    closeButton->onClick.Join(tool, &TestTool::OnClose);

    Shape(card, "Rule", nullptr, {744, 3}, kDivider, {0.5f, 1}, {0, -192});
    tool->removeAdToggle = Row(card, "RemoveAds", "Remove ads", "No interstitials between plays", -232);
    Shape(card, "Rule2", nullptr, {744, 3}, kDivider, {0.5f, 1}, {0, -400});
    tool->devModeToggle = Row(card, "DevMode", "Developer mode", "Locked songs play free, no ads", -440);
    Shape(card, "Rule3", nullptr, {744, 3}, kDivider, {0.5f, 1}, {0, -608});
    tool->removeAdToggle->onValueChanged.Join(tool, [tool](bool) { tool->ToggleRemoveAds(); });
    tool->devModeToggle->onValueChanged.Join(tool, [tool](bool) { tool->ToggleDevMode(); });

    auto [push, pushLabel] = Pill(card, "AddPushButton", "Test notification", {600, 130}, kAccent, false);
    Place(push->gameObject(), {0.5f, 0}, {600, 130}, {0, 96 + 65 + 56});
    push->onClick.Join(tool, &TestTool::AddPush);
    auto* hint = Label(card, "AddPushHint", "A reminder in one minute", kCaption, kMuted);
    Place(hint->gameObject(), {0.5f, 0}, {744, 52}, {0, 96 + 26});
    (void)pushLabel;

    root->SetActive(false);
    return canvas;
}

}  // namespace scenes
