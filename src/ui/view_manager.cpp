#include "ui/view_manager.hpp"

#include "platform/engine/routine.hpp"
#include "platform/gui/graphic.hpp"

void ViewManager::Awake() { instance = this; }

void ViewManager::ShowView(std::string viewID) {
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
        if (!panel->blockCacheLastView) lastView = currentView;
        currentView = viewID;
    }
    // Every panel is hidden now: an id of none leaves nothing current, so
    // the panel that was shown can be shown again.
    if (!matched) currentView.clear();
}

void ViewManager::BackToLastView() {
    ShowView(lastView.empty() ? homeView : lastView);
    lastView.clear();
}

void ViewManager::HideAllView() {
    for (auto& ref : panelViews)
        if (ViewElement* panel = ref.get()) panel->SetViewState(false);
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
    if (!on) return;
    // Each show has its own timer; an earlier one still hides the panel when it fires.
    vk::Ref<DialogMessage> self = this;
    vk::DelayedCall(this, kAutoHide, [self] {
        if (self) self->AutoHide();
    }, true);
}

void ViewMessageDialog::SetViewState(bool on) { gameObject()->SetActive(on); }

void AvatarBox::UpdateData(const std::string& url) {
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
