/*
 * Builds the confirm box as a named template and the canvas that shows popups and toasts.
 * RegisterPopups only stores BuildConfirm; the box is put together when the template is used,
 * inside the root object handed to it. BuildPopupLayer creates its objects at once and gives the
 * controller the popup root and the toast. The helpers place rectangles by their anchors, and each
 * component receives pointers to the widgets made here instead of looking them up.
 */
#include "scenes/popups.hpp"

#include <string>

#include "platform/engine/object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/layout.hpp"
#include "platform/gui/text.hpp"
#include "platform/render/procedural_art.hpp"
#include "scenes/ui_kit.hpp"
#include "ui/confirm_popup.hpp"
#include "ui/popup_controller.hpp"
#include "ui/popup_names.hpp"

namespace scenes {
namespace {

// The menus' paper panel: ink title and message, the answer an accent pill, No an ink outline.
constexpr vk::Color kPanelColor = kit::kCard;
constexpr vk::Color kTitleColor = kit::kInk;
constexpr vk::Color kMessageColor = kit::kInk;
constexpr vk::Color kConfirmColor = kit::kAccent;
constexpr vk::Color kCancelColor = kit::kInk;

// Anchors at opposite corners with a zero size delta make the rectangle equal to its parent's, and
// keep it so when the parent is resized.
vk::RectTransform* Stretch(vk::GameObject* go) {
    auto* rect = vk::RectTransform::Ensure(go);
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
    return rect;
}

// Both anchors meet in one point, so the size delta is the full size and the position an offset
// from that point. Y grows upward: under a top anchor, -100 lies below the parent's upper edge.
vk::RectTransform* Place(vk::GameObject* go, vk::Vec2 anchor, vk::Vec2 size, vk::Vec2 position) {
    auto* rect = vk::RectTransform::Ensure(go);
    rect->SetAnchors(anchor, anchor);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return rect;
}

// Leaves the string for the caller to set. The label takes no raycasts, so a press on it reaches
// the button's graphic behind.
vk::Text* Label(vk::GameObject* parent, const std::string& name, int size, vk::FontStyle style,
                vk::Color color) {
    auto* go = vk::CreateObject(name, parent);
    auto* text = go->AddComponent<vk::Text>();
    text->fontSize = size;
    text->fontStyle = style;
    text->color = color;
    text->alignment = vk::TextAnchor::MiddleCenter;
    text->raycastTarget = false;
    return text;
}

// The sprite is generated for this size and radius; an outline of 0 gives a filled shape. The
// object's own size is not touched, so callers set it through the rectangle.
vk::Image* RoundedImage(vk::GameObject* go, vk::Vec2 size, float radius, vk::Color color, float outline = 0) {
    auto* image = go->AddComponent<vk::Image>();
    image->sprite = vk::ProceduralArt::RoundedRect(size.x, size.y, radius, outline);
    image->type = vk::Image::Type::Sliced;
    image->color = color;
    return image;
}

// A pill button with a centred label, filled or outlined; returns the button and its label.
std::pair<vk::Button*, vk::Text*> MakeButton(vk::GameObject* parent, const std::string& name,
                                             vk::Color color, bool filled) {
    constexpr vk::Vec2 kSize{320, 130};
    auto* go = vk::CreateObject(name, parent);
    vk::RectTransform::Ensure(go)->SetSizeDelta(kSize);
    // The row does not force its children wider, so the pill states its size to the layout as
    // well. Two pills and the spacing take 320 + 70 + 320 = 710 of the row's 780 units.
    auto* element = go->AddComponent<vk::LayoutElement>();
    element->preferredWidth = kSize.x;
    element->preferredHeight = kSize.y;
    auto* button = go->AddComponent<vk::Button>();
    button->targetGraphic = RoundedImage(go, kSize, kSize.y / 2, color, filled ? 0 : 5);
    auto* label = Label(go, "Text", kit::kBody, vk::FontStyle::Bold, filled ? vk::Color::White() : color);
    Stretch(label->gameObject());
    return {button, label};
}

// The message box: a dimmed backdrop, a rounded panel with the title and the
// message, and a row with Yes/No or a single Ok.
void BuildConfirm(vk::GameObject& root) {
    Stretch(&root);
    auto* popup = root.AddComponent<ConfirmPopup>();

    auto* background = vk::CreateObject("Background", &root);
    Stretch(background);
    background->AddComponent<vk::Image>()->color = kit::kBackdrop;
    // Backdrop and panel carry a group each because the animation takes them as separate parts.
    auto* backgroundGroup = background->AddComponent<vk::CanvasGroup>();

    constexpr vk::Vec2 kPanelSize{880, 640};
    auto* panel = vk::CreateObject("Panel", &root);
    Place(panel, {0.5f, 0.5f}, kPanelSize, {0, 0});
    RoundedImage(panel, kPanelSize, 24, kPanelColor);
    auto* panelGroup = panel->AddComponent<vk::CanvasGroup>();

    popup->title = Label(panel, "Title", kit::kHeading, vk::FontStyle::Bold, kTitleColor);
    // Down the 640-unit panel, with centred pivots, the title covers 45 to 155, the message 175 to
    // 425 and the buttons 465 to 595. A taller message box soon meets its neighbours.
    Place(popup->title->gameObject(), {0.5f, 1}, {780, 110}, {0, -100});
    popup->message = Label(panel, "Message", kit::kBody, vk::FontStyle::Normal, kMessageColor);
    popup->message->lineSpacing = 1.1f;
    Place(popup->message->gameObject(), {0.5f, 0.5f}, {780, 250}, {0, 20});

    auto* row = vk::CreateObject("Buttons", panel);
    Place(row, {0.5f, 0}, {780, 130}, {0, 110});
    auto* layout = row->AddComponent<vk::HorizontalLayoutGroup>();
    layout->spacing = 70;
    layout->childAlignment = vk::TextAnchor::MiddleCenter;
    layout->childForceExpandWidth = false;
    layout->childForceExpandHeight = false;
    // No on the left, the answer on the right; with Ok alone the row centres it.
    auto [cancel, cancelText] = MakeButton(row, "CancelButton", kCancelColor, false);
    auto [confirm, confirmText] = MakeButton(row, "ConfirmButton", kConfirmColor, true);
    popup->cancelBtn = cancel;
    popup->cancelTxt = cancelText;
    popup->confirmBtn = confirm;
    popup->confirmTxt = confirmText;
    confirmText->text = "Ok";
    cancelText->text = "No";
    confirm->onClick.Join(popup, &ConfirmPopup::OnConfirm_Click);
    cancel->onClick.Join(popup, &ConfirmPopup::OnCancel_Click);

    auto* animation = root.AddComponent<Tiny::ZoomAnimation>();
    animation->Background = backgroundGroup;
    animation->Panel = panelGroup;
    popup->SceneAnimation = animation;
    popup->doAnimation = true;
}

}  // namespace

void RegisterPopups() {
    vk::SceneManager::RegisterTemplate("Popups/" + PopupNames::CONFIRM, BuildConfirm);
}

vk::GameObject* BuildPopupLayer() {
    auto* canvas = vk::CreateObject("PopupCanvas");
    vk::RectTransform::Ensure(canvas);
    canvas->AddComponent<vk::Canvas>()->sortingOrder = kPopupCanvasOrder;
    vk::DontDestroyOnLoad(canvas);

    auto* root = vk::CreateObject("Popups", canvas);
    Stretch(root);

    auto* toast = vk::CreateObject("Toast", canvas);
    Place(toast, {0.5f, 0}, {900, 140}, {0, 360});
    RoundedImage(toast, {900, 140}, 70, vk::Color(0.08f, 0.08f, 0.12f, 0.85f))->raycastTarget = false;
    auto* toastGroup = toast->AddComponent<vk::CanvasGroup>();
    // With the group and the image both out of raycasts, a toast on show does not swallow presses
    // meant for what lies under it.
    toastGroup->blocksRaycasts = false;
    auto* toastText = Label(toast, "Text", 46, vk::FontStyle::Normal, vk::Color::White());
    Place(toastText->gameObject(), {0.5f, 0.5f}, {840, 120}, {0, 0});

    auto* controller = canvas->AddComponent<Tiny::PopupController>();
    // These are filled once AddComponent has returned, so the controller cannot rely on them while
    // it is being added.
    controller->_root = root;
    controller->_toast = toastGroup;
    controller->_toastText = toastText;
    return canvas;
}

}  // namespace scenes
