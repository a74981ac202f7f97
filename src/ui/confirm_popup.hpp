#pragma once
// The message box: an OK notice or a yes/no question.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "ui/popup_controller.hpp"

namespace vk {
class Button;
class Text;
}  // namespace vk

struct ConfirmPopupData {
    std::string title;
    std::string message;
    std::function<void(bool)> onConfirmPopUpResponse;  // may be empty
    bool isConfirm = false;                            // true: a question; false: a notice

    ConfirmPopupData(std::string _title, std::string _message,
                     std::function<void(bool)> _onConfirmPopUpResponse, bool _isConfirm)
        : title(std::move(_title)),
          message(std::move(_message)),
          onConfirmPopUpResponse(std::move(_onConfirmPopUpResponse)),
          isConfirm(_isConfirm) {}
};

class ConfirmPopup : public Tiny::Controller {
  public:
    vk::Ref<vk::Text> title;
    vk::Ref<vk::Text> message;
    vk::Ref<vk::Button> confirmBtn;
    vk::Ref<vk::Button> cancelBtn;
    vk::Ref<vk::Text> confirmTxt;
    vk::Ref<vk::Text> cancelTxt;
    std::optional<ConfirmPopupData> popupData;

    void OnActived(const vk::Data& data) override;
    void InitUI();
    void OnConfirm_Click();
    void OnCancel_Click();
    // Gives the answer to the record's callback once, then forgets the callback.
    void Respond(bool answer);

  private:
    bool closing_ = false;  // a button was pressed since this opening
};
