/*
 * Builds the developer panel on its own canvas: a tap target in the corner and a card with two
 * setting switches, a notification button and the sound tests. A TestTool on the canvas owns the
 * state; the card's switches and buttons report to it, and it holds the root it needs to show and
 * hide the card. The sound tests stand apart from it, each with its own audio source and widget.
 * When the panel is not allowed, the result is a canvas with just the tool on it.
 */
#include "scenes/developer_panel.hpp"

#include "platform/audio/audio_mixer.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/reverb_filter.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "scenes/ui_kit.hpp"
#include "play/audio_player.hpp"
#include "play/audio_test_widgets.hpp"
#include "services/test_tool.hpp"

namespace scenes {
namespace {

using namespace kit;

// Shows a switch's on or off look from its toggle's state.
class SwitchLook : public vk::Component {
  public:
    vk::Ref<vk::Toggle> toggle;
    vk::Ref<vk::GameObject> on, offKnob;
    // Polls the toggle instead of listening to it, so a value set with SetIsOnWithoutNotify shows
    // as well.
    void LateUpdate() override {
        // A missing toggle reads as off.
        bool isOn = toggle && toggle->isOn();
        // SetActive is called only when the state differs from the wanted one, so a settled switch
        // changes nothing from frame to frame.
        if (on && on->activeSelf() != isOn) on->SetActive(isOn);
        if (offKnob && offKnob->activeSelf() == isOn) offKnob->SetActive(!isOn);
    }
};

// A switch: a grey track with its knob on the left; when on, the accent
// track with the knob on the right covers it.
vk::Toggle* Switch(vk::GameObject* parent, const std::string& name, vk::Vec2 position) {
    // The corner radius of 46 is half the height of 92, which makes the ends half circles. A 72
    // wide knob centred 46 from an end leaves 10 clear at the end, above and below.
    constexpr vk::Vec2 kTrack{168, 92};
    auto* go = vk::CreateObject(name, parent);
    Place(go, {1, 1}, kTrack, position);
    auto* track = Rounded(go, kTrack, 46, kDivider);
    auto* offKnob = Shape(go, "Knob", vk::ProceduralArt::Circle(72), {72, 72}, kCard, {0, 0.5f}, {46, 0});
    auto* on = vk::CreateObject("On", go);
    Stretch(on);
    auto* onTrack = Rounded(on, kTrack, 46, kAccent);
    // The covering track takes no raycasts; the base track, present in both states, is the
    // toggle's target graphic.
    onTrack->raycastTarget = false;
    Shape(on, "Knob", vk::ProceduralArt::Circle(72), {72, 72}, kCard, {1, 0.5f}, {-46, 0});
    auto* toggle = go->AddComponent<vk::Toggle>();
    toggle->targetGraphic = track;
    // Starts off without raising onValueChanged, in step with the hidden "On" object below, so the
    // first frame already looks right.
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
    // The top is the row's upper edge, measured from the card's top and so negative. For -232 the
    // title spans -232 to -296, the detail -302 to -354, and the switch is centred on -296. Across
    // the 888 wide card the texts end at 632 and the switch starts at 648, so a wider text box
    // would run under it.
    auto* heading = Label(card, name + "Title", title, kBody, kInk, vk::FontStyle::Bold, vk::TextAnchor::MiddleLeft);
    Place(heading->gameObject(), {0, 1}, {560, 64}, {72 + 280, top - 32});
    auto* line = Label(card, name + "Detail", detail, kCaption, kMuted, vk::FontStyle::Normal, vk::TextAnchor::MiddleLeft);
    Place(line->gameObject(), {0, 1}, {560, 52}, {72 + 280, top - 96});
    return Switch(card, name + "Toggle", {-72 - 84, top - 64});
}

// The sound tests: the reverb presets from a drop-down, and the speed-up
// with its pitch correction beside the two test downloads' bar.
void BuildAudioTests(vk::GameObject* card, float top) {
    // The blocks below are 744 wide, the card's 888 less 72 on each side, and are centred on 72 +
    // 372 = 444.
    auto* heading = Label(card, "AudioTitle", "Audio tests", kBody, kInk, vk::FontStyle::Bold,
                          vk::TextAnchor::MiddleLeft);
    Place(heading->gameObject(), {0, 1}, {744, 64}, {72 + 372, top - 72});

    // Reverb: the voice, its filter and the widget on one object.
    auto* reverb = vk::CreateObject("AudioFillter", card);
    Place(reverb, {0, 1}, {744, 110}, {72 + 372, top - 180});
    reverb->AddComponent<vk::AudioSource>();
    reverb->AddComponent<vk::AudioReverbFilter>();
    auto* reverbLabel = Label(reverb, "Label", "Reverb", kCaption, kMuted, vk::FontStyle::Normal,
                              vk::TextAnchor::MiddleLeft);
    Place(reverbLabel->gameObject(), {0, 0.5f}, {300, 60}, {150, 0});
    auto* box = vk::CreateObject("Dropdown", reverb);
    Place(box, {1, 0.5f}, {400, 100}, {-200, 0});
    auto* boxImage = Rounded(box, {400, 100}, 24, kGroundTop);
    // The outline is decoration over the box, so it takes no raycasts and leaves the box image as
    // the drop-down's target.
    Rounded(vk::CreateObject("Outline", box), {400, 100}, 24, kDivider, 4)->raycastTarget = false;
    Stretch(box->FindChild("Outline"));
    auto* choice = Label(box, "Caption", "", kCaption, kInk, vk::FontStyle::Bold, vk::TextAnchor::MiddleLeft);
    Place(choice->gameObject(), {0, 0.5f}, {300, 60}, {32 + 150, 0});
    Icon(box, "Chevron", vk::ShapeKind::Chevron, 40, kMuted, {1, 0.5f}, {-44, 0})->transform().localEulerAngles.z = 90;
    auto* dropdown = box->AddComponent<vk::Dropdown>();
    dropdown->targetGraphic = boxImage;
    dropdown->captionText = choice;
    dropdown->itemHeight = 72;
    dropdown->itemFontSize = kCaption;
    // Added after the source and the filter on the same object; its drop-down is assigned only
    // once AddComponent has returned, so the widget cannot use it earlier than that.
    reverb->AddComponent<AudioFillter>()->drp = dropdown;

    // Tempo: a voice on a group with the pitch correction exposed.
    auto* tempo = vk::CreateObject("TempoFillter", card);
    Place(tempo, {0, 1}, {744, 230}, {72 + 372, top - 360});
    auto* voice = tempo->AddComponent<vk::AudioSource>();
    auto mixer = vk::AudioMixer::Create("AudioTests");
    auto group = mixer->CreateGroup("Tempo");
    // Exposed under the same name as on the play screen's mixer, but this mixer is a separate one,
    // so the test does not touch the music's group.
    mixer->ExposeParameter(AudioPlayer::kPitchParameter, group, vk::MixerParam::Pitch);
    voice->SetOutputAudioMixerGroup(group);
    auto* tempoLabel = Label(tempo, "Label", "Speed-up", kCaption, kMuted, vk::FontStyle::Normal,
                             vk::TextAnchor::MiddleLeft);
    Place(tempoLabel->gameObject(), {0, 1}, {300, 60}, {150, -55});
    // The binding has to name both parts of the pill; only the button is used, hence the void cast
    // below.
    auto [faster, fasterLabel] = Pill(tempo, "ChangTempoButton", "Tempo x2.4", {400, 110}, kAccent, false);
    Place(faster->gameObject(), {1, 1}, {400, 110}, {-200, -55});
    (void)fasterLabel;
    auto* barLabel = Label(tempo, "BarLabel", "Test downloads", kSmall, kMuted, vk::FontStyle::Normal,
                           vk::TextAnchor::MiddleLeft);
    Place(barLabel->gameObject(), {0, 0}, {400, 40}, {200, 84});
    auto* track = vk::CreateObject("Track", tempo);
    Place(track, {0.5f, 0}, {744, 24}, {0, 40});
    Rounded(track, {744, 24}, 12, kDivider)->raycastTarget = false;
    auto* fillGo = vk::CreateObject("Fill", track);
    Stretch(fillGo);
    auto* fill = Rounded(fillGo, {744, 24}, 12, kAccent);
    fill->type = vk::Image::Type::Filled;
    fill->fillMethod = vk::Image::FillMethod::Horizontal;
    fill->raycastTarget = false;
    // The bar starts empty; the widget moves it through its fill field.
    fill->SetFillAmount(0);
    auto* widget = tempo->AddComponent<TempoFillter>();
    widget->fill = fill;
    faster->onClick.Join(widget, &TempoFillter::ChangTempo);
}

}  // namespace

vk::GameObject* BuildDeveloperPanel(bool allowed) {
    auto* canvas = vk::CreateObject("DeveloperCanvas");
    vk::RectTransform::Ensure(canvas);
    canvas->AddComponent<vk::Canvas>()->sortingOrder = kDeveloperCanvasOrder;
    // The tool exists in both cases and learns here whether it may open. When it may not, this
    // function leaves its root and toggles unset.
    auto* tool = canvas->AddComponent<TestTool>();
    tool->allowed = allowed;

    // Nothing to find, and nothing in the way, where the deployment does not allow the panel;
    // nor anything built that could never show (its card and switches are a start-up's work).
    if (!allowed) return canvas;
    auto* target = vk::CreateObject("TestButton", canvas);
    // Centred 36 in and 36 down, a 72 square fills the top left corner exactly. It has no visible
    // colour.
    Place(target, {0, 1}, {72, 72}, {36, -36});
    target->AddComponent<vk::Image>()->color = vk::Color(0, 0, 0, 0);
    auto* tapper = target->AddComponent<TestButton>();
    target->AddComponent<vk::Button>()->onClick.Join(tapper, &TestButton::OnClick);

    auto* root = vk::CreateObject("DeveloperPanel", canvas);
    Stretch(root);
    tool->root = root;
    auto* backdrop = vk::CreateObject("Backdrop", root);
    Stretch(backdrop);
    // The backdrop has an image but no button: a tap beside the card is not wired to anything, and
    // closing goes through the card's close button.
    backdrop->AddComponent<vk::Image>()->color = kBackdrop;

    // Everything on the card is placed down from its top edge. The rules at -192, -400 and -608
    // stand 208 apart, and content starts 40 below a rule. The sound tests hang from the last rule
    // at -866 and end at -866 - 360 - 115 = -1341, which leaves 79 of the 1420 free.
    constexpr vk::Vec2 kCardSize{888, 1420};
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
    // The listeners drop the new value, as the tool's methods take no argument. They are joined
    // after both toggles are stored on the tool, so a callback finds the two of them set.
    tool->removeAdToggle->onValueChanged.Join(tool, [tool](bool) { tool->ToggleRemoveAds(); });
    tool->devModeToggle->onValueChanged.Join(tool, [tool](bool) { tool->ToggleDevMode(); });

    auto [push, pushLabel] = Pill(card, "AddPushButton", "Test notification", {600, 130}, kAccent, false);
    Place(push->gameObject(), {0.5f, 1}, {600, 130}, {0, -648 - 65});
    push->onClick.Join(tool, &TestTool::AddPush);
    auto* hint = Label(card, "AddPushHint", "A reminder in one minute", kCaption, kMuted);
    Place(hint->gameObject(), {0.5f, 1}, {744, 52}, {0, -820});
    (void)pushLabel;

    Shape(card, "Rule4", nullptr, {744, 3}, kDivider, {0.5f, 1}, {0, -866});
    BuildAudioTests(card, -866);

    // Only the card's root is hidden; the canvas, the tool and the tap target stay active so that
    // the panel can be opened.
    root->SetActive(false);
    return canvas;
}

}  // namespace scenes
