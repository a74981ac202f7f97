#pragma once
// The play's score: judges every tapped tile against the music line, adds
// the points and the perfect-combo bonus into the play's record, and shows
// the score and the "perfect" badge with its combo.
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/text.hpp"
#include "platform/tween/tween.hpp"
#include "visualstate/visual_state.hpp"

class GamePlayCtrl;
class TileData;
struct SessionGameData;

// The badge and the combo text, with their punches and fades.
class PerfectGroup : public vk::Component {
  public:
    vk::Ref<vk::CanvasGroup> status;       // the badge; hidden at start
    vk::Ref<vk::RichText> combo;           // "X" and a number
    vk::Ref<vs::VisualState> visualState;  // state 1 for a perfect tap, 0 for any other

    // The outcome of one tap; with show false only the combo text is cleared.
    void UpdateStatus(bool isPerfect, int comboCount, bool show);
    void FadeOutStatus();
    void FadeOutCombo();

    void Start() override;
    void OnDestroy() override;

  private:
    void Punch(vk::Tween& punch, vk::Transform& t, bool statusFade);
    // Kept and restarted, so a tap makes no new tween once warm.
    vk::Tween statusPunch_, statusFade_, comboPunch_, comboFade_;
};

class GUIScore : public vk::Component {
  public:
    vk::Ref<vk::RichText> scoreTM;
    vk::Ref<PerfectGroup> perfectGroup;
    vk::Ref<GamePlayCtrl> gamePlayCtrl;
    // Copies of the configuration's lists: one replaced mid-play leaves these as they were.
    std::vector<int> listCombo;
    std::vector<int> listScore;

    // Single precision, strict at both ends: tile bottom T within the step below the music line L.
    static bool IsPerfect(float tileY, float lineY);

    void LoadPerfectConditions();
    void HandleTileTapped(TileData* tile);
    void HandleTileFinished(TileData* tile);
    void HandleMissTile();
    // The bonus of the highest threshold reached by the current combo.
    int GetPerfectBonus() const;
    void RefreshScore();

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    static SessionGameData* Session();
    vk::Tween punch_;
};
