/*
 * Gives each cloud test a small scene with a profile store and a popup layer, and installs fakes
 * as the current cloud-function and social services. Requests pile up in cloud.calls, where a test
 * inspects them and completes them by index. Their replies wait in the main-thread queue until
 * MainThread::Process() runs them. A test calls Ready() before it uses the profile.
 */
#pragma once
// A profile store, the main-thread queue, the popup layer, a social fake and
// the cloud-function fake that completes calls on worker threads.
#include <optional>
#include <string>
#include <vector>

#include "core/main_thread.hpp"
#include "core/user_data_helper.hpp"
#include "platform/data/files.hpp"
#include "platform/engine/scene.hpp"
#include "platform/services/cloud_functions_fake.hpp"
#include "platform/services/social_fake.hpp"
#include "scenes/popups.hpp"
#include "services/social_login_manager.hpp"
#include "support/test_support.hpp"
#include "ui/confirm_popup.hpp"
#include "ui/popup_controller.hpp"
#include "ui/popup_names.hpp"

namespace cloudtest {

inline nlohmann::ordered_json Json(const std::string& text) {
    return nlohmann::ordered_json::parse(text);
}

class CloudTest : public vktest::EngineTest {
  protected:
    CloudTest() {
        // The fixture is constructed anew for every test, but the popups are registered once per
        // process, hence the static flag.
        static bool registered = false;
        if (!registered) {
            registered = true;
            scenes::RegisterPopups();
        }
        vk::SetDataDir(dir.path());
        vk::CloudFunctions::SetCurrent(&cloud);
        vk::SocialService::SetCurrent(&social);
        vk::ActivationBatch batch;
        vk::CreateObject("MainThread")->AddComponent<MainThread>();
        store = vk::CreateObject("UserDataHelper")->AddComponent<UserDataHelper>();
        popups = scenes::BuildPopupLayer()->GetComponent<Tiny::PopupController>();
    }
    ~CloudTest() override {
        // The fakes are detached while they still exist. The queue is then run until it is empty,
        // because it is shared by all tests and leftover work would run in the next one.
        vk::CloudFunctions::SetCurrent(nullptr);
        vk::SocialService::SetCurrent(nullptr);
        while (MainThread::Pending()) MainThread::Process();
    }
    void Ready() {
        store->Init();
        MainThread::Process();  // the new profile takes the device id
    }
    SocialLoginManager* Manager() {
        vk::ActivationBatch batch;
        return vk::CreateObject("SocialLoginManager")->AddComponent<SocialLoginManager>();
    }
    ConfirmPopup* Question() {
        auto it = popups->popupCache.find(PopupNames::CONFIRM);
        // A closed popup can stay in the cache, so being found there is not enough: the box must
        // also be active to count as shown.
        if (it == popups->popupCache.end()) return nullptr;
        auto* box = static_cast<ConfirmPopup*>(it->second.get());
        return box && box->gameObject()->activeSelf() ? box : nullptr;
    }
    // The "user_data_raw" of call i, read back.
    UserDataModel Sent(std::size_t i) {
        UserDataModel m;
        // The profile travels as JSON text inside a JSON parameter, so it is taken out as a string
        // and parsed a second time. at() throws if call i was never made.
        vk::ReadJson(cloud.calls.at(i).parameters["user_data_raw"].get<std::string>(), m);
        return m;
    }

    vktest::TempDir dir;
    vk::FakeCloudFunctions cloud;
    vk::FakeSocialService social{[](std::function<void()> a) { MainThread::Do(std::move(a)); }};
    UserDataHelper* store = nullptr;
    Tiny::PopupController* popups = nullptr;
};

}  // namespace cloudtest
