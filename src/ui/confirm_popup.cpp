/*
 * Fills a message box from the record passed in on opening, then hands the pressed button's answer
 * to that record's callback. OnActived stores the record and clears closing_. A click sets
 * closing_, answers first and closes second, so further presses in the same opening do nothing.
 */
#include "ui/confirm_popup.hpp"

#include "platform/gui/controls.hpp"
#include "platform/gui/text.hpp"

void ConfirmPopup::OnActived(const vk::Data& data) {
    Controller::OnActived(data);
    closing_ = false;
    if (const auto* record = vk::DataAs<ConfirmPopupData>(data)) {
        popupData = *record;
        InitUI();
    }
}

void ConfirmPopup::InitUI() {
    if (!popupData) return;
    if (title) title->text = popupData->title;
    if (message) message->text = popupData->message;
    if (confirmBtn) confirmBtn->gameObject()->SetActive(true);
    if (popupData->isConfirm) {
        if (cancelBtn) cancelBtn->gameObject()->SetActive(true);
        if (confirmTxt) confirmTxt->text = "Yes";
        if (cancelTxt) cancelTxt->text = "No";
    } else {
        if (cancelBtn) cancelBtn->gameObject()->SetActive(false);
        if (confirmTxt) confirmTxt->text = "Ok";
    }
}

void ConfirmPopup::OnConfirm_Click() {
    // A second press while the box closes would close the popup beneath it.
    if (closing_) return;
    closing_ = true;
    // A notice answers false although its button was pressed; true needs a question that was
    // confirmed.
    Respond(popupData && popupData->isConfirm);
    OnClose();
}

void ConfirmPopup::OnCancel_Click() {
    if (closing_) return;
    closing_ = true;
    Respond(false);
    OnClose();
}

void ConfirmPopup::Respond(bool answer) {
    if (!popupData || !popupData->onConfirmPopUpResponse) return;
    // Moved out and emptied before the call, so a callback that leads back here finds nothing left
    // to answer.
    auto callback = std::move(popupData->onConfirmPopUpResponse);
    popupData->onConfirmPopUpResponse = nullptr;
    callback(answer);
}
