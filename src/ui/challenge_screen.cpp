/*
 * Fetches the challenge list, shows it with the player's own entry marked, and leads through a
 * popup into the challenge song. Request puts the screen into its loading state and sends a
 * numbered request; ApplyData turns the reply into either the failed state or the filled list. The
 * scroll view keeps a copy of the rows and fills a cell whenever the scroller asks for one. The
 * popup receives the song id by hand-over and passes name and motto to the client before play
 * starts.
 */
#include "ui/challenge_screen.hpp"

#include <algorithm>
#include <utility>

#include "core/game_services.hpp"
#include "core/localization.hpp"
#include "core/screen_transition.hpp"
#include "platform/engine/log.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/text.hpp"
#include "ui/fit_text.hpp"

// Cuts only at a character start, so no multi-byte character is split. With "né!" and limit 2,
// starts lie at bytes 0, 1 and 3; the third start finds the count at 2, and the first 3 bytes,
// "né", are returned.
std::string CutToCharacters(const std::string& text, std::size_t limit) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character starts at every byte that is not a continuation byte.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == limit) return text.substr(0, i);
    }
    return text;
}

void ShowPlain(vk::Text* label, const std::string& text, std::size_t limit) {
    if (!label) return;
    label->supportRichText = false;
    label->text = CutToCharacters(text, limit);
    label->SetAllDirty();
}

namespace {
void Show(vk::Text* label, const std::string& text) {
    if (!label) return;
    label->text = text;
    label->SetAllDirty();
}
void SetActive(vk::GameObject* go, bool active) {
    if (go) go->SetActive(active);
}
}  // namespace

// ---------------------------------------------------------------- rows

void ItemChallenge::ItemUpdate(const ChallengeItemModel* model, int i) {
    if (!model) return;
    // The row keeps its own copy, so RefreshCellView can redraw it without the list.
    itemModel = *model;
    m_index = i;
    Show(index.get(), std::to_string(i + 1));
    ShowPlain(name.get(), model->name, kChallengeNameLimit);
    ShowPlain(sub.get(), model->sub, kChallengeSubLimit);
    // Long names and mottos stay on their line, smaller, then cut short.
    if (name) {
        // Remembered on the first fill only: fitting may shrink the font, and a later, shorter
        // name must start from the full size again.
        if (!nameSize_) nameSize_ = name->fontSize;
        FitLine(name.get(), name->text, "", nameSize_, 28);
    }
    if (sub) {
        if (!subSize_) subSize_ = sub->fontSize;
        // The motto may shrink by 6 but not below 28: from 40 the floor is 34, from 32 it is 28
        // rather than 26.
        FitLine(sub.get(), sub->text, "", subSize_, std::max(28, subSize_ - 6));
    }
    Show(score.get(), std::to_string(model->score));
}

void ItemChallenge::RefreshCellView() {
    if (itemModel) ItemUpdate(&*itemModel, m_index);
}

void ItemChallenge::MarkOwn(bool own) {
    if (!card) return;
    // Both cases set the colour, so a row reused for another player loses the own tint.
    card->color = own ? ownColor : cardColor;
    card->SetAllDirty();
}

void ChallengeScrollView::ReloadData(std::vector<ChallengeItemModel> list) {
    // The rows are stored before the scroller is told to reload, because it reads count and cells
    // back through this delegate.
    items = std::move(list);
    if (!scroller) return;
    scroller->SetDelegate(this);
    scroller->ReloadData();
}

int ChallengeScrollView::GetNumberOfCells(vk::Scroller&) { return static_cast<int>(items.size()); }

float ChallengeScrollView::GetCellViewSize(vk::Scroller&, int) { return kCellSize; }

vk::CellView* ChallengeScrollView::GetCellView(vk::Scroller& s, int dataIndex, int) {
    // The cast relies on the prefab being an ItemChallenge, as its field type demands.
    auto* row = static_cast<ItemChallenge*>(s.GetCellView(cellViewPrefab.get()));
    if (row && dataIndex >= 0 && dataIndex < static_cast<int>(items.size())) {
        row->ItemUpdate(&items[dataIndex], dataIndex);
        // An empty own id marks no row, even one whose id is empty too.
        row->MarkOwn(!ownId.empty() && items[dataIndex].id == ownId);
    }
    return row;
}

// Takes the zero-based list position: index 0 shows as rank 1.
void ChallengeMe::InitMe(int index, const std::string& name, int score) {
    SetActive(noEntry.get(), false);
    Show(indexTxt.get(), std::to_string(index + 1));
    if (!nameTxt) return;
    nameTxt->supportRichText = false;
    // Kept from the first call, so repeated fitting does not start from an already shrunken size.
    if (!nameSize_) nameSize_ = nameTxt->fontSize;
    // The score always shows; a long name gives way.
    FitLine(nameTxt.get(), CutToCharacters(name, kChallengeNameLimit), ": " + std::to_string(score), nameSize_, 28);
}

// ---------------------------------------------------------------- screen

void ChallengeScreen::OnEnable() {
    vk::ScreenController::OnEnable();
    Request();
}

void ChallengeScreen::OnBackKey() {
    if (auto* t = ScreenTransition::Instance.get()) t->ChangeScreen(SceneConstant::SONGLIST);
}

void ChallengeScreen::Request() {
    // Resets every state object first, so a retry after a failure or an empty list starts from the
    // same picture.
    SetActive(scrollCtrl ? scrollCtrl->gameObject() : nullptr, false);
    SetActive(btnChallenge.get(), false);
    SetActive(failed.get(), false);
    SetActive(empty.get(), false);
    SetActive(loading.get(), true);
    APIClient* client = APIClient::Instance.get();
    if (!client) {
        vk::Log::Error("Challenge: no score-server client");
        ShowFailed();
        return;
    }
    vk::Ref<ChallengeScreen> self = this;
    // With two requests under way, the first holds ticket 1 while request_ is 2, so its late reply
    // is dropped. The Ref covers a screen destroyed in the meantime.
    unsigned ticket = ++request_;
    client->Get(listPath, [self, ticket](std::optional<std::string> text) {
        if (self && self->request_ == ticket) self->ApplyData(text);
    });
}

void ChallengeScreen::ShowFailed() {
    SetActive(loading.get(), false);
    SetActive(failed.get(), true);
}

void ChallengeScreen::ApplyData(const std::optional<std::string>& text) {
    // Without an answer the player gets the reason and a retry, not a wait without end.
    if (!text || text->empty()) {
        ShowFailed();
        return;
    }
    // A reply that fails to parse also clears the previous data, which keeps PlaySongChallenge
    // from opening the popup.
    challengeData = ChallengeData::FromJson(*text);
    if (!challengeData) {
        vk::Log::Error("Challenge: the reply is not a challenge");
        ShowFailed();
        return;
    }
    SetActive(loading.get(), false);
    SetActive(failed.get(), false);
    SetActive(scrollCtrl ? scrollCtrl->gameObject() : nullptr, true);
    SetActive(btnChallenge.get(), true);
    SetActive(empty.get(), challengeData->data.empty());
    std::string ownId = APIClient::GetID();
    if (scrollCtrl) {
        // Must be set before ReloadData, as rows compare their id with it while being filled.
        scrollCtrl->ownId = ownId;
        scrollCtrl->ReloadData(challengeData->data);
    }
    songID = challengeData->song;
    if (songTxt) {
        GameServices* hub = GameServices::instance.get();
        auto song = hub ? hub->GetSongModelWithId(songID) : nullptr;
        // A song the catalogue does not have leaves the label blank.
        Show(songTxt.get(), song ? FormatText(Localization::Get("19", "SONG: {0}"), {song->songName}) : "");
    }
    const auto& rows = challengeData->data;
    // The position in the list is the rank; the first row with the player's id wins.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == ownId) {
            if (me) me->InitMe(static_cast<int>(i), rows[i].name, rows[i].score);
            break;
        }
}

void ChallengeScreen::PlaySongChallenge() {
    GameServices* hub = GameServices::instance.get();
    // The popup opens only when a reply was parsed and the catalogue knows its song.
    if (!hub || !challengeData || !hub->GetSongModelWithId(songID)) return;
    if (auto* t = ScreenTransition::Instance.get()) t->OpenPopUp(SceneConstant::POPUP_CHALLENGE, challengeData->song);
}

// ---------------------------------------------------------------- popup

void ChallengePopUp::OnHandOver(const vk::Data& data) {
    vk::ScreenController::OnHandOver(data);
    // Data of another type, or none, leaves songId at its current value.
    if (const int* id = vk::DataAs<int>(data)) songId = *id;
}

void ChallengePopUp::OnBackKey() { Close(); }

void ChallengePopUp::Close() {
    if (auto* t = ScreenTransition::Instance.get()) t->ClosePopUp();
}

void ChallengePopUp::OnChallengeTap() {
    // A missing input field counts as empty and gets the default text below.
    std::string name = i_name ? i_name->text() : "";
    std::string motto = i_dec ? i_dec->text() : "";
    if (name.empty()) name = "Anonymous";
    if (motto.empty()) motto = "Let's play...";
    if (auto* client = APIClient::Instance.get()) client->SetClientData(name, motto);
    if (auto* hub = GameServices::instance.get()) hub->PlayChallengeMode(songId);
}
