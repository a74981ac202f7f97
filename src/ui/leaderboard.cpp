/*
 * Requests rankings from the backend, shows them in recycling lists and turns a failed or overdue
 * request into a notice with a retry. Each request takes a fresh number from one shared counter;
 * the reply and the timeout both compare it with the screen's latest, so leftovers of earlier
 * requests are ignored. A reply is copied into a shared model that the list holds while its rows
 * point at single records. The global screen asks as soon as it is enabled, whereas the one-song
 * screen must first be handed its song.
 */
#include "ui/leaderboard.hpp"

#include <algorithm>
#include <cmath>

#include "core/localization.hpp"
#include "core/screen_transition.hpp"
#include "core/song_data_model.hpp"
#include "core/user_data_helper.hpp"
#include "platform/engine/routine.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/text.hpp"
#include "services/backend_initialize.hpp"
#include "services/social_login_manager.hpp"
#include "ui/scroll_text.hpp"
#include "ui/view_manager.hpp"
#include "visualstate/visual_state.hpp"

namespace {
// Solves exp = 70 * L * (L - 1) for L: 0 gives 1, 140 gives 0.5 * (1 + sqrt(9)) = 2, and 420 gives
// 0.5 * (1 + sqrt(25)) = 3.
float LevelFormula(std::int64_t exp) {
    return 0.5f * (1.0f + std::sqrt(1.0f + (static_cast<float>(exp) / 70.0f) * 4.0f));
}

void SetActive(const vk::Ref<vk::GameObject>& go, bool on) {
    if (vk::GameObject* g = go.get()) g->SetActive(on);
}

// Incremented before use, so real requests count from 1 and never match the initial request_ of 0.
int nextRequest = 0;
}  // namespace

// ---------------------------------------------------------------- rows

int LeaderboardRow::WholeLevel(std::int64_t exp, float (*formula)(std::int64_t)) {
    if (exp < 0) return 0;  // the formula has no value there
    // The cast drops the fraction: 139 experience is still level 1, 140 is level 2.
    return static_cast<int>(formula(exp));
}

float ItemLeaderboard::TranslateEXPToLevel(std::int64_t exp) { return LevelFormula(exp); }
float ItemLeaderboardEachSong::TranslateEXPToLevel(std::int64_t exp) { return LevelFormula(exp); }

// The cast tests the record's kind. A false result leaves out untouched and lets UpdateView try
// the record as a friend.
bool ItemLeaderboard::ReadRanking(const IProfileModel& record, Shown& out) const {
    auto* r = dynamic_cast<const GlobalPlayerModel*>(&record);
    if (!r) return false;
    out = {r->facebook_name, std::to_string(r->total_crown), r->facebook_id,
           WholeLevel(r->exp, &ItemLeaderboard::TranslateEXPToLevel)};
    return true;
}

bool ItemLeaderboardEachSong::ReadRanking(const IProfileModel& record, Shown& out) const {
    auto* r = dynamic_cast<const EachSongPlayerModel*>(&record);
    if (!r) return false;
    out = {r->facebook_name, std::to_string(r->score), r->facebook_id,
           WholeLevel(r->exp, &ItemLeaderboardEachSong::TranslateEXPToLevel)};
    return true;
}

void LeaderboardRow::ItemUpdate(const IProfileModel* record, int position) {
    itemModel = record;
    m_index = position;
    UpdateView();
}

void LeaderboardRow::UpdateView() {
    // Positions 0, 1 and 2 take states 1, 2 and 3; later positions share state 0.
    if (auto* vs = visualState.get()) vs->SetState(m_index < 3 ? m_index + 1 : 0);
    if (auto* t = index.get()) t->text = std::to_string(m_index + 1);
    if (!itemModel) return;
    Shown shown;
    if (!ReadRanking(*itemModel, shown)) {
        auto* friendRow = dynamic_cast<const SocialProfile*>(itemModel);
        if (!friendRow) return;
        // A friend's record supplies only a name and a picture id here, so the number and the
        // level show as 0.
        shown = {friendRow->name, "0", friendRow->id, 0};
    }
    if (auto* t = userName.get()) t->SetText(shown.name);
    if (auto* t = score.get()) t->text = shown.number;
    if (auto* t = level.get()) t->text = FormatText("Lv.{0}", {std::to_string(shown.level)});
    const std::string url = SocialLoginManager::AvatarUrlFor(shown.pictureId);
    AvatarBox* box = avatarBox.get();
    // With an unchanged address the picture stays, so refreshing a row does not drop it back to
    // the default.
    if (!box || box->currentUrl() == url) return;
    // A recycled row never shows the previous player's picture.
    if (auto* image = avatar.get()) image->texture = defaultAvatar;
    box->UpdateData(url);
}

// ---------------------------------------------------------------- failure notice

std::string RankingFailure::Text() {
    return Localization::Get("83", "Could not load the rankings.\nCheck your connection.");
}

// ---------------------------------------------------------------- global and friends

std::string LeaderboardController::DisplayName() {
    UserDataHelper* store = UserDataHelper::instance.get();
    // A missing store, a missing profile and an absent name all end as an empty string, which the
    // next line replaces with the localized text.
    std::string name = store && store->user_data ? store->user_data->profile.facebook_name.value_or("") : "";
    return name.empty() ? Localization::Get("88", "Guest") : name;
}

void LeaderboardController::OnEnable() {
    vk::ScreenController::OnEnable();
    SetActive(globalList, false);
    Request();
}

void LeaderboardController::Request() {
    SetActive(errorView, false);
    // The number and waiting_ are set before the call goes out, so even a reply given at once
    // finds them ready. If a retry raises request 4 to 5, the reply to 4 no longer matches and is
    // dropped.
    const int request = request_ = ++nextRequest;
    vk::Ref<LeaderboardController> self = this;
    waiting_ = true;
    // A late reply to the latest request still counts; one to an earlier request does not.
    BackendInitialize::GetTopLeaderBoard([self, request](const CloudLeaderboard* board) {
        if (!self || self->request_ != request) return;
        self->waiting_ = false;
        self->OnGlobalRankingLoaded(board);
    });
    // Friends replies carry no number: whichever arrives is applied, and a null one leaves the
    // friends list as it was.
    if (SocialLoginManager* social = SocialLoginManager::Instance())
        social->GetListFriendInfo([self](const SocialProfileFriends* friends) {
            if (self) self->OnFriendsLoaded(friends);
        });
    // A reply that never comes ends the wait too.
    vk::DelayedCall(this, RankingFailure::kTimeout, [self, request] {
        // A retry after 10 seconds makes the first timer, due at 15, find a newer number and do
        // nothing; the second fires at 25. A reply clears waiting_, which disarms the timer of its
        // own request.
        if (self && self->request_ == request && self->waiting_) self->ShowFailure();
    }, true);
}

void LeaderboardController::OnGlobalRankingLoaded(const CloudLeaderboard* board) {
    if (!board) {
        ShowFailure();
        return;
    }
    // The list keeps this copy, and its rows hold raw pointers into it, so the records must
    // outlive the callback. ApplyData also sorts it in place.
    ApplyData(std::make_shared<CloudLeaderboard>(*board));
}

void LeaderboardController::OnFriendsLoaded(const SocialProfileFriends* friends) {
    ApplyFriendsData(friends ? std::make_shared<SocialProfileFriends>(*friends) : nullptr);
}

// Leaves waiting_ and request_ alone, so a late reply to this request can still replace the notice
// through ApplyData.
void LeaderboardController::ShowFailure() {
    SetActive(loading, false);
    if (auto* t = errorText.get()) t->text = RankingFailure::Text();
    SetActive(errorView, true);
}

void LeaderboardController::Retry() {
    SetActive(loading, true);
    Request();
}

void LeaderboardController::OnToggleClick() {
    // A panel whose toggle is missing is hidden, the same as one whose toggle is off.
    if (vk::GameObject* f = friendList.get()) f->SetActive(friendBtn && friendBtn->isOn());
    if (vk::GameObject* g = globalList.get()) g->SetActive(globalBtn && globalBtn->isOn());
}

void LeaderboardController::ApplyData(std::shared_ptr<CloudLeaderboard> board) {
    if (!board) return;
    SetActive(errorView, false);
    if (auto* t = indexMeText.get()) t->text = std::to_string(board->index_me);
    if (auto* t = nameText.get()) t->text = DisplayName();
    SetActive(loading, false);
    SetActive(globalList, true);
    SetActive(globalEmpty, board->Count() == 0);
    // Sorting comes before the reload because a row's position is its index in this data. Equal
    // totals keep their received order: crowns 5, 9, 5 become 9, then the two fives as they came.
    if (board->data)
        std::stable_sort(board->data->begin(), board->data->end(),
                         [](const GlobalPlayerModel& a, const GlobalPlayerModel& b) {
                             return a.total_crown > b.total_crown;
                         });
    if (auto* list = scrollCtrl.get()) list->ReloadData(board);
}

// Friends can arrive first and end the loading state, but waiting_ is not cleared here, so the
// ranking's own timeout still applies.
void LeaderboardController::ApplyFriendsData(std::shared_ptr<SocialProfileFriends> friends) {
    if (!friends) return;
    SetActive(loading, false);
    SetActive(globalList, true);
    SetActive(friendsEmpty, friends->Count() == 0);
    if (auto* list = friendsScrollList.get()) list->ReloadData(friends);
}

// ---------------------------------------------------------------- one song

void LeaderboardEachSongController::OnEnable() {
    vk::ScreenController::OnEnable();
    // Hidden until ApplyData has rows for it. No request starts here, because the song comes with
    // OnHandOver.
    if (auto* list = scrollCtrl.get()) list->gameObject()->SetActive(false);
}

void LeaderboardEachSongController::OnHandOver(const vk::Data& data) {
    vk::ScreenController::OnHandOver(data);
    const SongDataModel* song = nullptr;
    // The song may come as a shared pointer or by value. A null pointer or any other data leaves
    // the screen without a new request.
    if (auto* p = vk::DataAs<std::shared_ptr<SongDataModel>>(data))
        song = p->get();
    else if (auto* s = vk::DataAs<SongDataModel>(data))
        song = s;
    if (!song) return;
    if (auto* t = songNameTxt.get()) t->text = song->songName;
    songId_ = song->id;
    // Tells Retry that songId_ was really set, since its starting 0 could not show that by itself.
    hasSong_ = true;
    Request();
}

void LeaderboardEachSongController::Request() {
    SetActive(errorView, false);
    // Same numbering as the global screen, drawn from the same counter, so handing over another
    // song makes the previous song's reply stale.
    const int request = request_ = ++nextRequest;
    waiting_ = true;
    vk::Ref<LeaderboardEachSongController> self = this;
    BackendInitialize::GetTopEachSongLeaderBoard(songId_, [self, request](const CloudEachSongLeaderboard* board) {
        if (!self || self->request_ != request) return;
        self->waiting_ = false;
        self->GetTopEachSongLeaderBoard(board);
    });
    vk::DelayedCall(this, RankingFailure::kTimeout, [self, request] {
        if (self && self->request_ == request && self->waiting_) self->ShowFailure();
    }, true);
}

void LeaderboardEachSongController::GetTopEachSongLeaderBoard(const CloudEachSongLeaderboard* board) {
    if (!board) {
        ShowFailure();
        return;
    }
    ApplyData(std::make_shared<CloudEachSongLeaderboard>(*board));
}

void LeaderboardEachSongController::ApplyData(std::shared_ptr<CloudEachSongLeaderboard> board) {
    if (!board) return;
    SetActive(errorView, false);
    SetActive(loading, false);
    SetActive(emptyView, board->Count() == 0);
    // Rows keep the order the backend sent; unlike the global ranking, nothing is sorted here.
    if (auto* list = scrollCtrl.get()) {
        list->gameObject()->SetActive(true);
        list->ReloadData(board);
    }
}

void LeaderboardEachSongController::ShowFailure() {
    SetActive(loading, false);
    if (auto* t = errorText.get()) t->text = RankingFailure::Text();
    SetActive(errorView, true);
}

void LeaderboardEachSongController::Retry() {
    if (!hasSong_) return;
    SetActive(loading, true);
    Request();
}

void LeaderboardEachSongController::OnHidden() { vk::ScreenController::OnHidden(); }

void LeaderboardEachSongController::OnBackKey() {
    vk::ScreenController::OnBackKey();
    // Back leads to the song list, whichever screen opened this one.
    if (auto* t = ScreenTransition::Instance.get()) t->ChangeScreen(SceneConstant::SONGLIST);
}
