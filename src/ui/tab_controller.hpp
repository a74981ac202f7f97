#pragma once
// The tab bar: one button and one song list per location that has songs,
// and which of the lists is the visible one.
#include <string>
#include <vector>

#include "platform/engine/event.hpp"
#include "platform/engine/object.hpp"

namespace vk {
class Text;
}  // namespace vk

class SonglistScrollView;

class TabElement : public vk::Component {
  public:
    static inline vk::Event<const std::string&> OnTabChange;

    std::string tab_name;
    vk::Ref<SonglistScrollView> panelTab;
    vk::Ref<vk::GameObject> highlight;  // shown while the tab is active
    vk::Ref<vk::Text> tabNameTxt;

    // Bound to the tab's button.
    void TabChange();
    void SetState(bool active);
    void OnInit(const std::string& name);
};

class TabController : public vk::Component {
  public:
    vk::Event<const std::string&, SonglistScrollView*> OnContentCreated;
    static inline vk::Event<const std::string&, SonglistScrollView*> OnChangeElement;

    // Template paths of the tab button and the per-tab list.
    std::string tabSongPrefab;
    std::string scrollPrefab;
    std::string currTab;
    std::vector<vk::Ref<TabElement>> tabElement;
    vk::Ref<vk::GameObject> scrollParent;
    std::string defaultTab = "hot";

    static std::vector<std::string> GetTabNames();
    void InitTabSong();
    void ChangeElement(const std::string& name);
    void HandleTabChange(const std::string& name);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};
