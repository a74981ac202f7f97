#pragma once
// The account login: display name and password, log in or create an account.
// It stands where a social network would show its own login page.
#include <functional>
#include <optional>
#include <string>

#include "platform/services/social.hpp"
#include "ui/popup_controller.hpp"

namespace vk {
class Button;
class InputField;
class Text;
}  // namespace vk

struct SocialLoginPopupData {
    // What the player typed, or nothing when the popup was closed; answered once.
    std::function<void(std::optional<vk::SocialCredentials>)> onAnswer;
    std::string notice;  // shown under the fields, e.g. why the last try was refused
};

class SocialLoginPopup : public Tiny::Controller {
  public:
    static constexpr int kMinPassword = 8;  // characters, as the accounts server asks for new ones

    vk::Ref<vk::InputField> nameField;
    vk::Ref<vk::InputField> passwordField;
    vk::Ref<vk::Text> noticeText;

    void OnActived(const vk::Data& data) override;
    void OnLogin_Click();
    void OnCreate_Click();
    // Closed without an answer: the login is cancelled.
    void OnClose() override;
    void OnDeactived() override;

  private:
    void Submit(bool createAccount);
    void Answer(std::optional<vk::SocialCredentials> typed);
    std::function<void(std::optional<vk::SocialCredentials>)> onAnswer_;
};
