#pragma once
// The daily challenge: the "Challenge" screen listing the day's entries with
// the player's own, and the "PopUpChallenge" popup where the player names
// themself and starts the challenge song.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/gui/scroller.hpp"
#include "platform/screens/screen_stack.hpp"
#include "services/api_client.hpp"

namespace vk {
class GameObject;
class Graphic;
class InputField;
class Text;
}  // namespace vk

// Other players' texts: shown plain, and never longer than the server keeps them.
inline constexpr std::size_t kChallengeNameLimit = 32;
inline constexpr std::size_t kChallengeSubLimit = 64;
// The first `limit` characters (UTF-8) of text.
std::string CutToCharacters(const std::string& text, std::size_t limit);
// A text widget for text from other players: no markup.
void ShowPlain(vk::Text* label, const std::string& text, std::size_t limit);

class ItemChallenge : public vk::CellView {
  public:
    vk::Ref<vk::Text> index;
    vk::Ref<vk::Text> name;
    vk::Ref<vk::Text> sub;
    vk::Ref<vk::Text> score;
    vk::Ref<vk::Graphic> card;  // tinted on the player's own entry
    vk::Color cardColor = vk::Color::White();
    vk::Color ownColor = vk::Color::White();
    std::optional<ChallengeItemModel> itemModel;
    int m_index = 0;

    void ItemUpdate(const ChallengeItemModel* model, int index);
    void RefreshCellView() override;
    void MarkOwn(bool own);

  private:
    int nameSize_ = 0, subSize_ = 0;  // as the template made them
};

class ChallengeScrollView : public vk::Component, public vk::IScrollerDelegate {
  public:
    static constexpr float kCellSize = 180;

    vk::Ref<vk::Scroller> scroller;
    vk::Ref<ItemChallenge> cellViewPrefab;
    std::vector<ChallengeItemModel> items;
    std::string ownId;  // this device's entries are marked

    void ReloadData(std::vector<ChallengeItemModel> list);
    int GetNumberOfCells(vk::Scroller& s) override;
    float GetCellViewSize(vk::Scroller& s, int dataIndex) override;
    vk::CellView* GetCellView(vk::Scroller& s, int dataIndex, int cellIndex) override;
};

class ChallengeMe : public vk::Component {
  public:
    vk::Ref<vk::Text> indexTxt;
    vk::Ref<vk::Text> nameTxt;
    vk::Ref<vk::GameObject> noEntry;  // shown in place of a rank until there is one

    void InitMe(int index, const std::string& name, int score);

  private:
    int nameSize_ = 0;
};

class ChallengeScreen : public vk::ScreenController {
  public:
    std::string listPath = "challengelist";
    vk::Ref<ChallengeScrollView> scrollCtrl;
    vk::Ref<ChallengeMe> me;
    vk::Ref<vk::GameObject> loading;
    vk::Ref<vk::GameObject> btnChallenge;
    // Shown instead of an endless wait when the request fails.
    vk::Ref<vk::GameObject> failed;
    vk::Ref<vk::GameObject> empty;  // said over a list with no entry yet
    vk::Ref<vk::Text> songTxt;  // the day's song, when the catalogue has it
    std::optional<ChallengeData> challengeData;
    int songID = -1;

    void OnEnable() override;
    void OnBackKey() override;
    void Request();
    void ApplyData(const std::optional<std::string>& text);
    void PlaySongChallenge();

  private:
    void ShowFailed();
    unsigned request_ = 0;  // replies to an older request are dropped
};

class ChallengePopUp : public vk::ScreenController {
  public:
    vk::Ref<vk::InputField> i_name;
    vk::Ref<vk::InputField> i_dec;
    int songId = 1;

    void OnHandOver(const vk::Data& data) override;
    void OnBackKey() override;
    void OnChallengeTap();
    void Close();
};
