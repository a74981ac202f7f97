/*
 * Keeps the menu's bars and the scrolling header in step with the current scene, view and tab.
 * Taps ask ScreenTransition for a screen, and the bottom bar then follows the scene change event
 * rather than the tap itself. The header follower takes a new list from the tab event and on each
 * update places the header from that list's scroll position, docking it and fading its disc.
 * Handlers are joined in OnEnable and left by token in OnDisable, so the two must stay paired.
 */
#include "ui/menu_screen.hpp"

#include <algorithm>
#include <cmath>

#include "core/game_services.hpp"
#include "core/screen_transition.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/mask.hpp"
#include "platform/gui/rect_transform.hpp"
#include "platform/gui/scroll_rect.hpp"
#include "services/analytic_helper.hpp"
#include "ui/popup_controller.hpp"
#include "ui/popup_names.hpp"
#include "ui/song_lists.hpp"
#include "ui/tab_controller.hpp"
#include "visualstate/visual_state.hpp"

namespace {
void ChangeTo(const char* screen) {
    if (auto* t = ScreenTransition::Instance.get()) t->ChangeScreen(screen);
}

void LogBottomTab(const char* name) {
    if (auto* a = AnalyticHelper::Instance()) a->Log(AnalyticHelper::EventName::BOTTOM_TAB_CLICK, {"name", name});
}

// Null when the list, its scroll area or the content is missing; FitPosRect then ignores the tab
// change.
vk::RectTransform* ContentOf(SonglistScrollView* list) {
    if (!list) return nullptr;
    vk::ScrollRect* area = list->scrollRect.get();
    return area ? area->content.get() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- bottom bar

void MenuBottom::Show(bool songlistCurrent) {
    // Hide switches off this very object, so it has to be woken before its states are set.
    if (!gameObject()->activeInHierarchy()) gameObject()->SetActive(true);
    if (auto* vs = songlistVS.get()) vs->SetState(songlistCurrent ? 1 : 0);
    if (auto* vs = challengeVS.get()) vs->SetState(songlistCurrent ? 0 : 1);
}

void MenuBottom::Hide() { gameObject()->SetActive(false); }

void MenuBottom::OnSonglistTap() {
    LogBottomTab("songlist");
    ChangeTo(SceneConstant::SONGLIST);
}

void MenuBottom::OnLeaderboardClicked() {
    LogBottomTab("leaderboard");
    ChangeTo(SceneConstant::LEADERBOARD);
}

void MenuBottom::OnChallengeTap() {
    LogBottomTab("challenge");
    ChangeTo(SceneConstant::CHALLENGE);
}

// ---------------------------------------------------------------- menu layer

void MenuScreen::CheckShowBottomMenu(const std::string& sceneName) {
    MenuBottom* bar = menuBot.get();
    if (!bar) return;
    // Scenes outside the list hide the bar. Of those in it, SONGLIST lights the song list tab and
    // any other lights the challenge tab.
    if (std::find(bottomMenuScenes.begin(), bottomMenuScenes.end(), sceneName) != bottomMenuScenes.end())
        bar->Show(sceneName == SceneConstant::SONGLIST);
    else
        bar->Hide();
}

void MenuScreen::HandleSceneChange(const std::string& sceneName) { CheckShowBottomMenu(sceneName); }

void MenuScreen::OnSettingClicked() {
    if (auto* popups = PopupController::Instance.get()) popups->Popup(PopupNames::SETTING);
}

void MenuScreen::GoChallenge() { ChangeTo(SceneConstant::CHALLENGE); }

void MenuScreen::OnEnable() {
    vk::ScreenController::OnEnable();
    // The event reports only later changes, so the scene already showing is applied by hand first.
    if (auto* t = ScreenTransition::Instance.get()) CheckShowBottomMenu(t->currentScene);
    changeToken_ = ScreenTransition::OnSceneChange.Join(this, [this](const std::string& name) {
        HandleSceneChange(name);
    });
    loaded = true;
}

void MenuScreen::OnDisable() {
    vk::ScreenController::OnDisable();
    ScreenTransition::OnSceneChange.Leave(changeToken_);
    changeToken_ = 0;
}

// ---------------------------------------------------------------- menu bar

void MenuBarElement::MenuHit() {
    // The event is shared by the elements; the argument tells the listening bar which one was hit.
    if (!MenuElementHit.empty()) MenuElementHit.Raise(this);
}

void MenuBarElement::Select() {
    if (auto* img = wallImg.get()) img->SetEnabled(true);
}

void MenuBarElement::UnSelect() {
    if (auto* img = wallImg.get()) img->SetEnabled(false);
}

void MenuBarElement::OnValidate() {
    // An image already assigned is kept; otherwise the first child's is taken, which needs at
    // least one child.
    if (wallImg || gameObject()->childCount() == 0) return;
    wallImg = gameObject()->GetChild(0)->GetComponent<vk::Image>();
}

void MenuBarGUI::HandleSceneViewChanged(const std::string& viewName) {
    for (auto& ref : menus) {
        MenuBarElement* element = ref.get();
        if (!element) continue;
        // The name must match exactly. A view that no element names leaves them all unselected.
        if (element->viewTransition == viewName)
            element->Select();
        else
            element->UnSelect();
    }
}

void MenuBarGUI::OnEnable() {
    hitToken_ = MenuBarElement::MenuElementHit.Join(this, [this](MenuBarElement* e) { OnMenuElementHit(e); });
    viewToken_ = GameServices::OnSceneViewChanged.Join(this, [this](const std::string& name) {
        HandleSceneViewChanged(name);
    });
}

void MenuBarGUI::OnDisable() {
    MenuBarElement::MenuElementHit.Leave(hitToken_);
    GameServices::OnSceneViewChanged.Leave(viewToken_);
    hitToken_ = viewToken_ = 0;
}

// ---------------------------------------------------------------- header follower

void FitPosRect::OnTabContentChanged(const std::string& /*tabName*/, SonglistScrollView* list) {
    vk::RectTransform* content = ContentOf(list);
    if (!content) return;
    // Carries the scroll position from the old tab to the new one, so the header does not jump.
    // The first tab has no predecessor and keeps its own position.
    if (vk::RectTransform* old = target.get()) {
        float newHeight = std::abs(content->rect().y);
        float oldHeight = std::abs(old->rect().y);
        float y = old->anchoredPosition().y;
        // With heights 3000 and 1200, a view of 800 and y = 2000, the new list goes to 1200 - 800
        // = 400. A height of 600 would give -200, which is raised to 0. At y = 500 the 1200 list
        // simply keeps 500.
        if (newHeight < oldHeight && y > newHeight) {
            // The shorter list at its end, rather than past it. A list shorter
            // than its view ends at the top, not above it.
            vk::RectTransform* view = list->rectTransform.get();
            float viewHeight = view ? view->rect().height : 0;
            y = std::max(0.f, newHeight - viewHeight);
        }
        anchoredPos = {0, y};
        content->SetAnchoredPosition(anchoredPos);
    }
    // Update reads both, so they change together, after the old target has been used above.
    activeList = list;
    target = content;
}

// Gives 1 at the rest place and 0 at the dock. If the rest distance were 500 and the dock at -100,
// a header at -300 would give (300 - 100) / 400 = 0.5. The result is not clamped: a header pulled
// below its rest place gives more than 1.
float FitPosRect::DiscRatio(float headerY) const {
    const float fitY = fit ? std::abs(fit->anchoredPosition().y) : 0;
    const float span = ANCHOR_DISTANCE - fitY;
    // With the dock at the rest place the header never moves: the disc stays whole.
    if (std::abs(span) < 1e-4f) return 1;
    return (std::abs(headerY) - fitY) / span;
}

void FitPosRect::Update() {
    vk::RectTransform *header = me.get(), *content = target.get(), *dock = fit.get();
    SonglistScrollView* list = activeList.get();
    if (!header || !content || !dock || !list) return;

    // Unscrolled content puts the header ANCHOR_DISTANCE below zero, and each unit scrolled moves
    // it up by one.
    anchoredPos = {header->anchoredPosition().x, content->anchoredPosition().y - ANCHOR_DISTANCE};
    header->SetAnchoredPosition(anchoredPos);

    // The same as asking whether the header has reached the dock: with a distance of 500 and a
    // dock at -100, it docks from content y = 400, where 400 - 500 = -100.
    const bool docked = content->anchoredPosition().y >= dock->anchoredPosition().y + ANCHOR_DISTANCE;
    // The list's mask works only while the header is docked.
    if (auto* mask = list->rectMask.get()) mask->SetEnabled(docked);
    if (docked) {
        // Pins the header, which would otherwise keep rising with the content.
        anchoredPos = dock->anchoredPosition();
        header->SetAnchoredPosition(anchoredPos);
    }

    const float r = DiscRatio(header->anchoredPosition().y);
    const float alpha = std::min(r, 1.f);
    // The disc grows as it fades: ratio 0.5 gives alpha 0.5 and scale 1.5, and a docked header
    // gives alpha 0 and scale 2. From ratio 1 up, both stay at 1.
    const float s = r >= 1 ? 1 : 2 - r;
    discColor.a = alpha;
    discScale = {s, s};
    if (auto* group = disc.get()) {
        group->alpha = alpha;
        // z is unused by our 2D transforms.
        group->transform().localScale = {s, s, 0};
    }
}

void FitPosRect::OnEnable() {
    tabToken_ = TabController::OnChangeElement.Join(this, [this](const std::string& name, SonglistScrollView* list) {
        OnTabContentChanged(name, list);
    });
}

void FitPosRect::OnDisable() {
    TabController::OnChangeElement.Leave(tabToken_);
    tabToken_ = 0;
}
