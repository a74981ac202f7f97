/*
 * Collects a name and password and hands them to the caller's onAnswer, or nothing when the popup
 * is closed or replaced. Both buttons go through Submit, which shows a problem and stays open or
 * answers and closes. Every way out passes through Answer, which empties onAnswer_, so the several
 * closing paths can't answer twice.
 */
#include "ui/social_login_popup.hpp"

#include "platform/gui/controls.hpp"
#include "platform/gui/text.hpp"

namespace {
// Strips spaces only, not tabs: in "  Ann Lee " the first letter is at 2 and the last at 8, giving
// 7 characters.
std::string Trimmed(const std::string& s) {
    auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so "né", three bytes long,
// counts as 2.
int Characters(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
}  // namespace

void SocialLoginPopup::OnActived(const vk::Data& data) {
    const auto* d = std::any_cast<SocialLoginPopupData>(&data);
    if (!d) return;
    // A popup opened over an unanswered one cancels the older login.
    Answer(std::nullopt);
    onAnswer_ = d->onAnswer;
    if (auto* f = nameField.get()) f->SetTextWithoutNotify("");
    if (auto* f = passwordField.get()) f->SetTextWithoutNotify("");
    if (auto* t = noticeText.get()) t->text = d->notice;
    if (auto* f = nameField.get()) f->ActivateInputField();
}

void SocialLoginPopup::OnLogin_Click() {
    Submit(false);
}

void SocialLoginPopup::OnCreate_Click() {
    Submit(true);
}

void SocialLoginPopup::Submit(bool createAccount) {
    if (!onAnswer_) return;
    vk::SocialCredentials typed;
    typed.name = Trimmed(nameField ? nameField->text() : std::string());
    typed.password = passwordField ? passwordField->text() : std::string();
    typed.createAccount = createAccount;
    std::string problem;
    if (typed.name.empty()) {
        problem = "Type your display name";
    } else if (typed.password.empty()) {
        problem = "Type your password";
    } else if (createAccount && Characters(typed.password) < kMinPassword) {
        problem = "A new password needs at least 8 characters";
    }
    if (!problem.empty()) {
        if (auto* t = noticeText.get()) t->text = problem;
        return;
    }
    if (auto* f = passwordField.get()) f->SetTextWithoutNotify("");
    // Answered before closing, so the empty answer sent on deactivation finds no handler left.
    Answer(std::move(typed));
    Controller::OnClose();
}

void SocialLoginPopup::OnClose() {
    Answer(std::nullopt);
    Controller::OnClose();
}

void SocialLoginPopup::OnDeactived() {
    // Closed by someone else (CloseAll, a scene change): still an answer.
    Answer(std::nullopt);
    if (auto* f = passwordField.get()) f->SetTextWithoutNotify("");
}

void SocialLoginPopup::Answer(std::optional<vk::SocialCredentials> typed) {
    if (!onAnswer_) return;
    // Moved out and cleared before the call, so a handler that closes or reopens this popup can't
    // be called again from inside itself.
    auto answer = std::move(onAnswer_);
    onAnswer_ = nullptr;
    answer(std::move(typed));
}
