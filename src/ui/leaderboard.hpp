#pragma once
// The two ranking screens: "Leaderboard" (the global ranking beside the
// player's friends) and "LeaderboardEachSong" (one song's ranking), their
// recycling lists and rows. A row shows any leaderboard record: a ranking
// record of its list's kind, or a friend.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gui/scroller.hpp"
#include "platform/render/texture.hpp"
#include "platform/screens/screen_stack.hpp"
#include "services/cloud_models.hpp"
#include "services/social_profile.hpp"

namespace vk {
class RawImage;
class Text;
class Toggle;
}  // namespace vk
namespace vs {
class VisualState;
}
class AvatarBox;
class ScrollText;

// What the two rows share; each reads its own kind of ranking record.
class LeaderboardRow : public vk::CellView {
  public:
    static constexpr float kHeight = 200;

    vk::Ref<vk::Text> index;
    vk::Ref<vk::Text> score;
    vk::Ref<vk::Text> level;
    vk::Ref<ScrollText> userName;
    const IProfileModel* itemModel = nullptr;  // owned by the list shown
    int m_index = 0;
    vk::Ref<vs::VisualState> visualState;
    vk::Ref<AvatarBox> avatarBox;
    vk::Ref<vk::RawImage> avatar;
    vk::TexturePtr defaultAvatar;

    void ItemUpdate(const IProfileModel* record, int position);
    void RefreshCellView() override { UpdateView(); }
    void UpdateView();

  protected:
    struct Shown {
        std::string name, number, pictureId;
        int level = 0;
    };
    // Fills what a ranking record of this row's list shows; false for any other record.
    virtual bool ReadRanking(const IProfileModel& record, Shown& out) const = 0;
    // The whole level of an experience; a negative one (from outside) is level 0.
    static int WholeLevel(std::int64_t exp, float (*formula)(std::int64_t));
};

class ItemLeaderboard : public LeaderboardRow {
  public:
    static float TranslateEXPToLevel(std::int64_t exp);

  protected:
    bool ReadRanking(const IProfileModel& record, Shown& out) const override;
};

class ItemLeaderboardEachSong : public LeaderboardRow {
  public:
    static float TranslateEXPToLevel(std::int64_t exp);

  protected:
    bool ReadRanking(const IProfileModel& record, Shown& out) const override;
};

// A recycling list's delegate over a list of records.
template <class Row>
class ProfileListView : public vk::Component, public vk::IScrollerDelegate {
  public:
    vk::Ref<vk::Scroller> scroller;
    vk::Ref<Row> cellViewPrefab;
    std::shared_ptr<const IListProfileModel> model;

    void ReloadData(std::shared_ptr<const IListProfileModel> list) {
        model = std::move(list);
        if (vk::Scroller* s = scroller.get()) {
            s->SetDelegate(this);
            s->ReloadData();
        }
    }
    int GetNumberOfCells(vk::Scroller&) override { return model ? model->Count() : 0; }
    float GetCellViewSize(vk::Scroller&, int) override { return LeaderboardRow::kHeight; }
    vk::CellView* GetCellView(vk::Scroller& s, int dataIndex, int) override {
        auto* row = dynamic_cast<Row*>(s.GetCellView(cellViewPrefab.get()));
        if (row) row->ItemUpdate(model ? model->GetModelAt(dataIndex) : nullptr, dataIndex);
        return row;
    }
};

class LeaderboardScrollView : public ProfileListView<ItemLeaderboard> {};
class LeaderboardEachSongScrollView : public ProfileListView<ItemLeaderboardEachSong> {};

// A ranking request that did not answer: the localized notice and its retry button.
struct RankingFailure {
    // Real seconds a ranking may take before the screen gives up on it.
    static constexpr float kTimeout = 15;
    static std::string Text();
};

class LeaderboardController : public vk::ScreenController {
  public:
    vk::Ref<LeaderboardScrollView> scrollCtrl;
    vk::Ref<LeaderboardScrollView> friendsScrollList;
    vk::Ref<vk::GameObject> loading;
    vk::Ref<vk::Text> indexMeText;
    vk::Ref<vk::Text> nameText;
    vk::Ref<vk::Toggle> globalBtn;
    vk::Ref<vk::Toggle> friendBtn;
    vk::Ref<vk::GameObject> friendList;
    vk::Ref<vk::GameObject> globalList;
    // Shown in place of the loading state when the ranking failed or took too long.
    vk::Ref<vk::GameObject> errorView;
    vk::Ref<vk::Text> errorText;
    // Shown in a panel while its list has no rows.
    vk::Ref<vk::GameObject> globalEmpty;
    vk::Ref<vk::GameObject> friendsEmpty;

    // The player's display name, or a stand-in while there is none.
    static std::string DisplayName();

    void OnEnable() override;
    void OnGlobalRankingLoaded(const CloudLeaderboard* board);
    void OnFriendsLoaded(const SocialProfileFriends* friends);
    void OnToggleClick();
    void ApplyData(std::shared_ptr<CloudLeaderboard> board);
    void ApplyFriendsData(std::shared_ptr<SocialProfileFriends> friends);
    // Bound to the error notice's button: asks for both lists again.
    void Retry();

  private:
    void Request();
    void ShowFailure();
    int request_ = 0;  // the latest request
    bool waiting_ = false;
};

class LeaderboardEachSongController : public vk::ScreenController {
  public:
    vk::Ref<LeaderboardEachSongScrollView> scrollCtrl;
    vk::Ref<vk::GameObject> loading;
    vk::Ref<vk::Text> songNameTxt;
    vk::Ref<vk::GameObject> errorView;
    vk::Ref<vk::Text> errorText;
    vk::Ref<vk::GameObject> emptyView;

    void OnEnable() override;
    void OnHandOver(const vk::Data& data) override;
    void OnHidden() override;
    void OnBackKey() override;
    void GetTopEachSongLeaderBoard(const CloudEachSongLeaderboard* board);
    void ApplyData(std::shared_ptr<CloudEachSongLeaderboard> board);
    void Retry();

  private:
    void Request();
    void ShowFailure();
    int songId_ = 0;
    bool hasSong_ = false;
    int request_ = 0;
    bool waiting_ = false;
};
