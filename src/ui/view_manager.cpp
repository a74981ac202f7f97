/*
 * Switches menu panels by id and runs the avatar and profile widgets. ShowView tells the panels to
 * go on or off, and a panel's SetViewState carries that to its objects and animation; currentView
 * and lastView hold the navigation state behind the back step. The profile panel reads the login
 * state afresh on each refresh and passes the picture address to AvatarBox, which downloads it.
 * Callbacks hold a Ref and test it, so a late one does nothing once its target is gone.
 */
#include "ui/view_manager.hpp"

#include "core/localization.hpp"
#include "core/user_data_helper.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/routine.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/text.hpp"
#include "services/social_login_manager.hpp"
#include "ui/confirm_popup.hpp"
#include "ui/leaderboard.hpp"
#include "ui/popup_controller.hpp"
#include "ui/popup_names.hpp"

void ViewManager::Awake() { instance = this; }

void ViewManager::ShowView(std::string viewID) {
    // Done before the same-id return, so asking for the current view still reopens a hidden group.
    if (vk::GameObject* group = groupView.get(); group && !group->activeInHierarchy()) group->SetActive(true);
    if (currentView == viewID) return;
    bool matched = false;
    for (auto& ref : panelViews) {
        ViewElement* panel = ref.get();
        if (!panel) continue;
        const bool match = panel->viewID == viewID;
        panel->SetViewState(match);
        if (!match) continue;
        matched = true;
        // The flag is read from the panel being shown, not the one left. Ids need to be unique: a
        // second match could store this same id as lastView.
        if (!panel->blockCacheLastView) lastView = currentView;
        currentView = viewID;
    }
    // Every panel is hidden now: an id of none leaves nothing current, so
    // the panel that was shown can be shown again.
    if (!matched) currentView.clear();
}

void ViewManager::BackToLastView() {
    // ShowView records the panel being left as lastView; clearing it afterwards makes a second
    // back go to homeView instead of bouncing between two panels. From ViewHome to ViewSetting,
    // back shows ViewHome, and the next back asks for homeView.
    ShowView(lastView.empty() ? homeView : lastView);
    lastView.clear();
}

void ViewManager::HideAllView() {
    for (auto& ref : panelViews)
        if (ViewElement* panel = ref.get()) panel->SetViewState(false);
    // Kept so that BackToLastView can reopen this panel; blockCacheLastView is not consulted here.
    lastView = currentView;
    currentView.clear();
    if (vk::GameObject* group = groupView.get()) group->SetActive(false);
}

void ViewElement::SetViewState(bool on) {
    for (auto& go : subViewActive)
        if (go) go->SetActive(on);
    for (auto& go : subViewInActive)
        if (go) go->SetActive(!on);
    gameObject()->SetActive(on);
    if (on) UpdateState();
    PlayAnimation(on);
}

void ViewElement::PlayAnimation(bool on) {
    vk::Animation* player = anim.get();
    if (!player) return;
    vk::ClipRef clip = on ? show : hide;
    // A missing clip leaves the player untouched, including anything still playing.
    if (!clip) return;
    player->Stop();
    player->clip = clip;
    player->Play();
}

void ViewElement::OnValidate() {
    if (viewID.empty()) viewID = ClassName();
}

void DialogMessage::SetViewState(bool on) {
    ViewElement::SetViewState(on);
    // AutoHide comes back through here with false, so a hide must not start another timer.
    if (!on) return;
    // Each show has its own timer; an earlier one still hides the panel when it fires.
    vk::Ref<DialogMessage> self = this;
    vk::DelayedCall(this, kAutoHide, [self] {
        if (self) self->AutoHide();
    }, true);
}

// Does not call the base, so sub-objects, UpdateState and clips play no part for this panel.
void ViewMessageDialog::SetViewState(bool on) { gameObject()->SetActive(on); }

void AvatarBox::UpdateData(const std::string& url) {
    // Set before the request, which uses the address as its id: if A is asked for and then B, A's
    // late result no longer matches and is dropped.
    currentUrl_ = url;
    WebRequest* downloads = WebRequest::instance.get();
    if (!downloads) return;
    vk::Ref<AvatarBox> self = this;
    downloads->OnRequestFile(
        url, url, "png", [self](float p) {
            if (self) self->OnAvatarProgress(p);
        },
        [self](std::shared_ptr<const WebRequest::RequestResult> result) {
            if (self) self->OnAvatarLoaded(std::move(result));
        },
        "", this);
}

void AvatarBox::OnAvatarLoaded(std::shared_ptr<const WebRequest::RequestResult> result) {
    if (!result) return;  // a failed download leaves what the image shows
    if (result->requestId != currentUrl_) return;  // a newer address was asked for since
    if (!result->request || !result->request->texture) return;
    if (auto* image = avatar.get()) image->texture = result->request->texture;
}

// ---------------------------------------------------------------- profile panel

void ViewProfile::Start() {
    vk::Ref<ViewProfile> self = this;
    // Replaces whoever listened before: the panel shown last is the one told.
    if (SocialLoginManager* social = SocialLoginManager::Instance())
        social->OnProfileLinked = [self](bool linked) {
            if (self) self->OnSocialLoginChanged(linked);
        };
    RefreshProfile();
}

void ViewProfile::RefreshProfile() {
    UserDataHelper* store = UserDataHelper::instance.get();
    // No store counts as logged out, which shows the login button.
    const bool loggedIn = store && store->IsLogin();
    SocialLoginManager* social = SocialLoginManager::Instance();
    // Logged out there is no picture to ask for: the default stays.
    if (loggedIn && social)
        if (AvatarBox* box = avatarBox.get()) box->UpdateData(social->AvatarUrl());
    if (vk::Text* name = nameTxt.get()) name->text = LeaderboardController::DisplayName();
    if (vk::GameObject* b = loginButton.get()) b->SetActive(!loggedIn);
    if (vk::GameObject* b = logoutButton.get()) b->SetActive(loggedIn);
}

void ViewProfile::BtnLoginSocial_Click() {
    UserDataHelper* store = UserDataHelper::instance.get();
    if (!store || store->IsLogin()) return;
    vk::Ref<ViewProfile> self = this;
    store->SignInWithSocial([self](bool ok) {
        if (self) self->OnLoginResult(ok);
    });
}

void ViewProfile::BtnLogoutSocial_Click() {
    UserDataHelper* store = UserDataHelper::instance.get();
    if (!store || !store->IsLogin()) return;
    store->UnlinkSocialAccount();
    RefreshProfile();
}

void ViewProfile::OnLoginResult(bool ok) {
    vk::Log::Error(ok ? "True" : "False");
    if (ok) {
        RefreshProfile();
        return;
    }
    // The buttons are not refreshed on failure; without a popup controller no notice appears.
    if (auto* popups = PopupController::Instance.get())
        popups->Popup(PopupNames::CONFIRM,
                      ConfirmPopupData(
                          "NOTICE",
                          Localization::Get("25", "Login failed. Please check your connection and try again."),
                          nullptr, false));
}
