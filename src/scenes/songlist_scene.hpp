#pragma once
// The song-list screen, its list, row, tab and cell templates, and the
// menu popups (settings, rating, song list, watch ads).
namespace scenes {
void RegisterSonglist();
// The "Setting", "Rating", "SongList" and "WatchAds" popup templates.
void RegisterMenuPopups();
// Template paths.
inline constexpr const char* kTabTemplate = "Songlist/Tab";
inline constexpr const char* kListTemplate = "Songlist/List";
inline constexpr const char* kRowTemplate = "Songlist/Row";
inline constexpr const char* kHeaderTemplate = "Songlist/Header";
// What the header riding over the lists shows.
inline constexpr const char* kBannerTemplate = "Songlist/Banner";
inline constexpr const char* kDiskTemplate = "Songlist/Disk";
inline constexpr const char* kWatchAdsCellTemplate = "Songlist/WatchAds";
inline constexpr const char* kHomeListTemplate = "Songlist/Home";
}  // namespace scenes
