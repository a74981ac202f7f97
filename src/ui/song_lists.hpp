#pragma once
// The song-list screen and the three list views on the recycling list: one
// per tab, the home list and the list of a given set of songs.
#include <memory>
#include <string>

#include "core/song_catalogue.hpp"
#include "platform/engine/event.hpp"
#include "platform/gui/scroller.hpp"
#include "platform/screens/screen_stack.hpp"

namespace vk {
class CanvasGroup;
class RectMask;
}  // namespace vk

class ItemSongGUI;
class ItemSongInDisk;
class ItemWatchAds;
struct FreeReviveItem;

class SonglistScreen : public vk::ScreenController {
  public:
    static constexpr const char* KeyRate = "KeyRate";
    static inline bool isShowRate = false;  // the prompt was considered in this run

    void OnEnable() override;
    // The prompt rule; run when the screen is enabled.
    static void CheckRatePrompt();
};

// The header cell at the top of each tab's list.
class CellView2 : public vk::CellView {
  public:
    void UpdateView() {}
};

class SonglistScrollView : public vk::Component, public vk::IScrollerDelegate {
  public:
    static constexpr float kHeaderSize = 570;
    static constexpr float kRowSize = 240;

    vk::Event<vk::ScrollRect*, vk::Vec2> OnScrollValueChanged;
    vk::Ref<vk::Scroller> scroller;
    vk::Ref<ItemSongGUI> cellViewPrefab;
    vk::Ref<CellView2> cellViewPrefab2;
    vk::Ref<vk::ScrollRect> scrollRect;
    vk::Ref<vk::RectMask> rectMask;
    vk::Ref<vk::RectTransform> rectTransform;
    vk::Ref<vk::CanvasGroup> canvasGroup;
    std::string location = "vn";
    bool started = false;
    bool freeReviveAdded = false;
    // The hub's own list for the location (not a copy); null while there is none.
    SongList* songs = nullptr;

    int GetNumberOfCells(vk::Scroller& s) override;
    float GetCellViewSize(vk::Scroller& s, int dataIndex) override;
    vk::CellView* GetCellView(vk::Scroller& s, int dataIndex, int cellIndex) override;

    void OnValueChanged(vk::Vec2 position);
    void OnProfileChanged();
    void AddItemFreeRevive();
    bool IsFreeReviveItemOfLocation(const FreeReviveItem& item) const;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    vk::ListenerToken valueToken_ = 0;
};

class HomeScrollView : public vk::Component, public vk::IScrollerDelegate {
  public:
    static constexpr float kDiskSize = 975.4f;
    static constexpr float kRowSize = 240;

    vk::Ref<vk::Scroller> scroller;
    vk::Ref<ItemSongGUI> cellSongPrefab;
    vk::Ref<ItemWatchAds> cellAdsPrefab;
    vk::Ref<ItemSongInDisk> cellDiskPrefab;
    bool started = false;

    int GetNumberOfCells(vk::Scroller& s) override;
    float GetCellViewSize(vk::Scroller& s, int dataIndex) override;
    vk::CellView* GetCellView(vk::Scroller& s, int dataIndex, int cellIndex) override;

    void OnProfileChanged();
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
};

class SongScrollView : public vk::Component, public vk::IScrollerDelegate {
  public:
    static constexpr float kRowSize = 240;

    vk::Event<ItemSongGUI*> OnPlayGame;
    vk::Ref<vk::Scroller> scroller;
    vk::Ref<ItemSongGUI> cellViewPrefab;
    bool started = false;
    std::shared_ptr<SongList> songs;

    void Init(SongList list);
    void OnItemPlayGame(ItemSongGUI* row);

    int GetNumberOfCells(vk::Scroller& s) override;
    float GetCellViewSize(vk::Scroller& s, int dataIndex) override;
    vk::CellView* GetCellView(vk::Scroller& s, int dataIndex, int cellIndex) override;

    void OnProfileChanged();
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
};

// Offers the songs the player has not played yet.
class NotPlayedSongButton : public vk::Component {
  public:
    void Start() override;
    // Bound to the button.
    void OpenNotPlayedSonglist();
};
