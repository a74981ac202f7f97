/*
 * Builds the login popup and the account services that use it. When the social service needs a
 * name and password it calls AskForCredentials, which opens the popup and passes along the
 * callback that will take the answer. BuildOnlineServices creates that service, makes it current
 * and then adds the components that depend on it. The popup is a template, so it must be
 * registered before the first login request.
 */
#include "scenes/social_login_scene.hpp"

#include <memory>
#include <optional>
#include <string>

#include "core/main_thread.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/mask.hpp"
#include "platform/services/social.hpp"
#include "scenes/ui_kit.hpp"
#include "services/backend_initialize.hpp"
#include "services/social_login_manager.hpp"
#include "ui/popup_controller.hpp"
#include "ui/popup_names.hpp"
#include "ui/social_login_popup.hpp"

namespace scenes {
namespace {
using namespace kit;

constexpr vk::Vec2 kPanel{920, 1240};
constexpr vk::Vec2 kField{800, 120};

// A labelled one-line entry box: the caption above, the box with its text and placeholder.
vk::InputField* Entry(vk::GameObject* panel, const std::string& name, const std::string& caption,
                      const std::string& hint, float y) {
    // The y given is the caption's centre, and the box's centre lies 105 lower. For y = -290 the
    // caption covers 265 to 315 below the panel's top and the box 335 to 455, a gap of 20.
    Place(Label(panel, name + "Caption", caption, kCaption, kMuted, vk::FontStyle::Bold, vk::TextAnchor::MiddleLeft)
              ->gameObject(),
          {0.5f, 1}, {kField.x, 50}, {0, y});
    auto* box = vk::CreateObject(name, panel);
    Place(box, {0.5f, 1}, kField, {0, y - 105});
    Rounded(box, kField, 12, kGroundTop);
    // Clips the entry to the box, so a long text does not run out over the panel.
    box->AddComponent<vk::RectMask>();
    auto* outline = vk::CreateObject("Outline", box);
    Stretch(outline);
    // A separate child, since the box's own image is already the fill. It takes no raycasts, so
    // presses reach the field.
    Rounded(outline, kField, 12, kDivider, 4)->raycastTarget = false;
    auto* field = box->AddComponent<vk::InputField>();
    field->characterLimit = 40;
    field->caretColor = kAccentDeep;
    auto* text = Label(box, "Text", "", kBody, kInk, vk::FontStyle::Normal, vk::TextAnchor::MiddleLeft);
    Stretch(text->gameObject(), 32);
    field->textComponent = text;
    auto* placeholder = Label(box, "Placeholder", hint, kBody, kMuted, vk::FontStyle::Normal, vk::TextAnchor::MiddleLeft);
    // The same inset as the text, so the hint stands exactly where typing will begin.
    Stretch(placeholder->gameObject(), 32);
    field->placeholder = placeholder;
    return field;
}

void BuildSocialLogin(vk::GameObject& root) {
    Stretch(&root);
    auto* popup = root.AddComponent<SocialLoginPopup>();
    auto* background = vk::CreateObject("Background", &root);
    Stretch(background);
    background->AddComponent<vk::Image>()->color = kBackdrop;
    auto* backgroundGroup = background->AddComponent<vk::CanvasGroup>();

    auto* panel = vk::CreateObject("Panel", &root);
    Place(panel, {0.5f, 0.5f}, kPanel, {0, 0});
    Rounded(panel, kPanel, 24, kCard);
    auto* panelGroup = panel->AddComponent<vk::CanvasGroup>();
    Place(Label(panel, "Title", "Log in", kTitle, kInk, vk::FontStyle::Bold)->gameObject(), {0.5f, 1},
          {kPanel.x - 240, 110}, {0, -100});
    Place(Label(panel, "Subtitle", "Keep your progress on every device", kCaption, kMuted)->gameObject(), {0.5f, 1},
          {kField.x, 60}, {0, -185});

    auto* closeGo = vk::CreateObject("CloseButton", panel);
    Place(closeGo, {1, 1}, {110, 110}, {-80, -90});
    // Fully transparent: it only gives the button a press area of 110 units, about twice the width
    // of the 56-unit icon.
    auto* closeHit = Rounded(closeGo, {110, 110}, 55, vk::Color(0, 0, 0, 0));
    Icon(closeGo, "Icon", vk::ShapeKind::Close, 56, kMuted, {0.5f, 0.5f}, {0, 0});
    auto* close = closeGo->AddComponent<vk::Button>();
    close->targetGraphic = closeHit;
    close->onClick.Join(popup, &SocialLoginPopup::OnClose);

    popup->nameField = Entry(panel, "NameField", "Display name", "Your name", -290);
    popup->passwordField = Entry(panel, "PasswordField", "Password", "Your password", -520);
    popup->passwordField->masked = true;
    // Replaces the limit of 40 that Entry sets, leaving room for long passphrases.
    popup->passwordField->characterLimit = 128;

    // Starts empty and keeps its own strip between the password box, which ends at 685, and the
    // login pill, which begins at 845, so a message shifts nothing.
    popup->noticeText = Label(panel, "Notice", "", kCaption, kRed);
    Place(popup->noticeText->gameObject(), {0.5f, 1}, {kField.x, 60}, {0, -790});

    auto [login, loginText] = Pill(panel, "LoginButton", "Log in", {kField.x, 130}, kAccent);
    Place(login->gameObject(), {0.5f, 1}, {kField.x, 130}, {0, -910});
    login->onClick.Join(popup, &SocialLoginPopup::OnLogin_Click);
    auto [create, createText] = Pill(panel, "CreateButton", "Create account", {kField.x, 120}, kInk, false);
    Place(create->gameObject(), {0.5f, 1}, {kField.x, 120}, {0, -1070});
    create->onClick.Join(popup, &SocialLoginPopup::OnCreate_Click);

    auto* animation = root.AddComponent<Tiny::ZoomAnimation>();
    animation->Background = backgroundGroup;
    animation->Panel = panelGroup;
    popup->SceneAnimation = animation;
    popup->doAnimation = true;
}

// Owns the run's social service; the service stops being current with it.
class SocialServiceHost : public vk::Component {
  public:
    std::unique_ptr<vk::AccountSocialService> service;
    void OnDestroy() override {
        // The current pointer does not own the service, so it has to be cleared before the
        // unique_ptr frees it. The comparison leaves alone a different service that was made
        // current in the meantime.
        if (vk::SocialService::Current() == service.get()) vk::SocialService::SetCurrent(nullptr);
    }
};

void AskForCredentials(std::function<void(std::optional<vk::SocialCredentials>)> answer) {
    Tiny::PopupController* popups = Tiny::PopupController::Instance.get();
    if (!popups) {
        // Without a controller no popup can open, so the request is answered at once with no
        // credentials; otherwise the caller would wait for good.
        answer(std::nullopt);
        return;
    }
    // The callback moves into the popup's data, and from then on the popup has to answer it.
    popups->Popup(PopupNames::SOCIAL_LOGIN, SocialLoginPopupData{std::move(answer), {}});
}

}  // namespace

void RegisterSocialLogin() {
    vk::SceneManager::RegisterTemplate("Popups/" + PopupNames::SOCIAL_LOGIN, BuildSocialLogin);
}

void BuildOnlineServices() {
    auto* hostGo = vk::CreateObject("SocialService");
    vk::DontDestroyOnLoad(hostGo);
    auto* host = hostGo->AddComponent<SocialServiceHost>();
    // The first argument is how the service gets work onto the main thread, the second how it asks
    // for credentials.
    host->service = std::make_unique<vk::AccountSocialService>(
        [](std::function<void()> action) { MainThread::Do(std::move(action)); }, AskForCredentials);
    // The server's reason (a wrong password, a name taken) is worth telling the player.
    host->service->onRefused = [](std::string why) {
        // Capitalises a leading ASCII letter: "wrong password" becomes "Wrong password", as 'w' is
        // 22 places after 'a' and 'W' 22 after 'A'. The check for empty text must come first
        // because why[0] is read next; other first characters stay as they are.
        if (!why.empty() && why[0] >= 'a' && why[0] <= 'z') why[0] = static_cast<char>(why[0] - 'a' + 'A');
        if (Tiny::PopupController* popups = Tiny::PopupController::Instance.get()) popups->Toast(why);
    };
    // Set before the two components below are created, so they can find the service from their
    // first call. The host keeps ownership.
    vk::SocialService::SetCurrent(host->service.get());

    vk::CreateObject("SocialLoginManager")->AddComponent<SocialLoginManager>();
    auto* backend = vk::CreateObject("BackendInitialize");
    vk::DontDestroyOnLoad(backend);
    backend->AddComponent<BackendInitialize>();
}

}  // namespace scenes
