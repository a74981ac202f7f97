/*
 * Each popup builds on Tiny::Controller: OnActived prepares the contents from the data given, and
 * the other methods answer taps or a chosen song.
 */
#pragma once
// The settings popup, the rating request and the popup listing given songs.
#include "platform/engine/object.hpp"
#include "ui/popup_controller.hpp"

namespace vk {
class Text;
class Toggle;
}  // namespace vk

class ItemSongGUI;
class SongScrollView;

class SettingPopup : public Tiny::Controller {
  public:
    vk::Ref<vk::Text> versionText;
    vk::Ref<vk::Toggle> soundToggle;

    void OnActived(const vk::Data& data) override;
    void OnToggleSoundClicked(bool on);
    void OnRateClicked();
    void OnPrivacyClicked();
    void OnTermClicked();
};

class RatePopUp : public Tiny::Controller {
  public:
    void RateTap();
    void LateTap();
};

class SongListPopup : public Tiny::Controller {
  public:
    vk::Ref<SongScrollView> songScrollView;

    // Expects a SongList; with other data the view is not refilled.
    void OnActived(const vk::Data& data) override;
    // The row is not used: choosing a song closes the popup whichever it was.
    void OnSongChosen(ItemSongGUI* row);
};
