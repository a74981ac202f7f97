/*
 * Builds a tab button and a song list for each tab name that has songs, and shows one list at a
 * time. Awake creates them all and then activates the default, so ChangeElement finds its elements
 * ready. A click raises TabElement's shared OnTabChange with the tab's name; the controller,
 * joined while enabled, passes it to ChangeElement, which updates all tabs and then currTab.
 */
#include "ui/tab_controller.hpp"

#include "core/game_services.hpp"
#include "core/remote_config.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/scroll_rect.hpp"
#include "platform/gui/text.hpp"
#include "services/analytic_helper.hpp"
#include "ui/song_lists.hpp"

// ---------------------------------------------------------------- TabElement

void TabElement::TabChange() {
    if (auto* a = AnalyticHelper::Instance()) a->Log("tab_click", {"name", tab_name});
    if (!OnTabChange.empty()) OnTabChange.Raise(tab_name);
}

void TabElement::SetState(bool active) {
    if (SonglistScrollView* list = panelTab.get()) {
        // Hidden lists stay active and are only made transparent, so switching tabs doesn't
        // disable and enable them. Blocking raycasts must go off with alpha, or an unseen list
        // could take the touches meant for the visible one.
        list->gameObject()->SetActive(true);
        if (vk::CanvasGroup* group = list->canvasGroup.get()) {
            group->alpha = active ? 1.f : 0.f;
            group->interactable = active;
            group->blocksRaycasts = active;
        }
    }
    if (highlight) highlight->SetActive(active);
}

void TabElement::OnInit(const std::string& name) {
    if (tabNameTxt) tabNameTxt->text = name;
    tab_name = name;
}

// ---------------------------------------------------------------- TabController

std::vector<std::string> TabController::GetTabNames() {
    // A non-empty remote list wins over the hub's locations; its order is the tab order, and its
    // first name the default tab.
    if (auto* config = RemoteConfigService::Instance.get())
        if (!config->remoteConfig.activeTabs.empty()) return config->remoteConfig.activeTabs;
    if (GameServices* hub = GameServices::instance.get()) return hub->GetAllLocationSong();
    return {};
}

void TabController::InitTabSong() {
    std::vector<std::string> names = GetTabNames();
    GameServices* hub = GameServices::instance.get();
    if (names.empty() || !hub) {
        vk::Log::Warn("TabController: no tab names, no tabs");
        return;
    }
    defaultTab = names.front();
    bool defaultHasSongs = false;
    std::string firstWithSongs;
    for (const std::string& name : names) {
        SongList* list = hub->GetSongDataWithLocation(name);
        // A name without songs gets neither a tab nor a list.
        if (!list || list->empty()) continue;
        vk::GameObject* tabGo = vk::Instantiate(tabSongPrefab, gameObject());
        vk::GameObject* listGo = vk::Instantiate(scrollPrefab, scrollParent ? scrollParent.get() : gameObject());
        TabElement* tab = tabGo ? tabGo->GetComponent<TabElement>() : nullptr;
        SonglistScrollView* view = listGo ? listGo->GetComponent<SonglistScrollView>() : nullptr;
        if (!tab || !view) {
            vk::Log::Error("TabController: the tab or list template is missing its component");
            // Either half may have been created, so both are removed and no tab is left without
            // its list.
            if (tabGo) vk::Destroy(tabGo);
            if (listGo) vk::Destroy(listGo);
            continue;
        }
        if (tab->tabNameTxt) tab->tabNameTxt->text = name;
        tab->tab_name = name;
        view->location = name;
        tab->panelTab = view;
        tabElement.push_back(tab);
        if (firstWithSongs.empty()) firstWithSongs = name;
        if (name == defaultTab) defaultHasSongs = true;
        // Raised after tab and list are linked and named. This runs within Awake, so listeners
        // must have joined before then.
        if (!OnContentCreated.empty()) OnContentCreated.Raise(name, view);
    }
    // A first name without songs would leave every list transparent.
    if (!defaultHasSongs && !firstWithSongs.empty()) {
        vk::Log::Warn("TabController: tab " + defaultTab + " has no songs; " + firstWithSongs + " starts active");
        // For the names "new", "vn", "us" with "new" empty, "vn" becomes the default.
        defaultTab = firstWithSongs;
    }
}

void TabController::ChangeElement(const std::string& name) {
    if (currTab == name) return;
    for (auto& ref : tabElement) {
        TabElement* tab = ref.get();
        if (!tab) continue;
        // The name must belong to one of the tabs: with an unknown one, every list would turn
        // transparent.
        bool active = tab->tab_name == name;
        tab->SetState(active);
        if (SonglistScrollView* list = tab->panelTab.get())
            if (list->scrollRect) list->scrollRect->vertical = active;
        // currTab still holds the previous tab here, so listeners get the old name with the new
        // list; it must not be updated before the loop ends.
        if (active) OnChangeElement.Raise(currTab, tab->panelTab.get());
    }
    currTab = name;
}

void TabController::HandleTabChange(const std::string& name) { ChangeElement(name); }

void TabController::Awake() {
    InitTabSong();
    ChangeElement(defaultTab);
}

void TabController::OnEnable() {
    TabElement::OnTabChange.Leave(this, &TabController::HandleTabChange);
    TabElement::OnTabChange.Join(this, &TabController::HandleTabChange);
}

void TabController::OnDisable() { TabElement::OnTabChange.Leave(this, &TabController::HandleTabChange); }
