#pragma once
// The in-game star and crown bar: counts tapped tiles against thresholds
// taken from the song's length, raises the play's level one step at a time
// (1-3 stars, 4-6 crowns), fills its bar and announces each new level.
#include <vector>

#include "platform/engine/event.hpp"
#include "platform/engine/object.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/tween/tween.hpp"
#include "play/note_groups.hpp"
#include "visualstate/visual_state.hpp"

class TileData;

// One marker of the bar, lit with a punch when its level is reached.
class StepBox : public vk::Component {
  public:
    enum class TYPE { STAR = 0, CROWN = 1 };

    TYPE type = TYPE::STAR;
    vk::SpritePtr starActive, starDeactive, crownActive, crownDeactive;
    vk::Ref<vk::Image> icon;
    vk::Vec3 normalScale{1, 1, 1};
    vk::Vec3 activeScale{1, 1, 1};
    vk::Vec3 punchStrength{0.25f, 0.25f, 0.25f};

    void ResetStep();
    void Active();

    void Start() override { ResetStep(); }
    void OnDestroy() override { punch_.Kill(); }

  private:
    vk::Tween punch_;
};

class GUIStartInGame : public vk::Component {
  public:
    static constexpr int kMaxLevel = 6;
    // The new level when it rises: 1-3 stars, 4-6 crowns.
    static inline vk::Event<int> OnStarChange;

    std::vector<vk::Ref<vk::Image>> start_crowns;  // the level's icons, popped in at each level
    std::vector<vk::Ref<StepBox>> listStepBox;     // entry k marks level k + 1
    vk::Ref<vk::Image> currentPercent;             // the bar, by its fill
    vk::Ref<vs::VisualState> starVS;               // state k is the look of level k + 1
    int tappedTiles = 0;
    std::vector<int> starThresholds;  // taps for levels 0 to 6, once the song is read
    int starLevel = 0;
    float progress = 0;
    std::vector<vk::Tween> crownTweens;

    void HandleNoteParsed(const NoteGroupList& groups);
    void HandleTileTapped(TileData* tile);
    // Shows a level's look and pops its icons in; 0 (or out of range) hides it.
    void UpdateStar(int level);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};
