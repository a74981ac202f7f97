#pragma once
// The "Leaderboard" and "LeaderboardEachSong" screens and their row templates.
namespace scenes {
void RegisterLeaderboard();
inline constexpr const char* kLeaderboardRowTemplate = "Leaderboard/Row";
inline constexpr const char* kLeaderboardSongRowTemplate = "Leaderboard/SongRow";
}  // namespace scenes
