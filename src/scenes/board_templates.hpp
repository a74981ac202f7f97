#pragma once
// The board's built-in themes and tile templates, and the scene values that
// go with them.
class ThemeSetting;
class TileFreeRevive;
class TilePool;
namespace vk {
class GameObject;
}

namespace scenes {

inline constexpr const char* kThemesPath = "Themes";
inline constexpr const char* kDefaultTheme = "Normal";
inline constexpr const char* kRainTheme = "Rain";
// The diamond tile, one per play screen; it reads on either theme's ground.
inline constexpr const char* kBonusTilePath = "Board/TileBonus";

// Registers "Themes/Normal", "Themes/Rain", their tile templates and the bonus tile.
void RegisterBoardTemplates();

// The theme folder, default and built-in names on the play screen's loader.
void ConfigureThemeSetting(ThemeSetting& setting);
// The pool's own short and long templates (used when a theme lacks one),
// made under an inactive holder inside parent.
void ConfigureTilePool(TilePool& pool, vk::GameObject* parent);

// The free-revive overlay (an arc countdown with a heart) under parent.
TileFreeRevive* BuildFreeRevive(vk::GameObject* parent);

}  // namespace scenes
