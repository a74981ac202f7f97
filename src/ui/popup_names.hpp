#pragma once
// The names of the template popups, as passed to PopupController::Popup.
#include <string>

struct PopupNames {
    static inline const std::string SETTING = "Setting";
    static inline const std::string RATING = "Rating";
    static inline const std::string CONFIRM = "Confirm";
    static inline const std::string WATCH_ADS = "WatchAds";
    static inline const std::string SONG_LIST = "SongList";
    static inline const std::string SOCIAL_LOGIN = "SocialLogin";
};
