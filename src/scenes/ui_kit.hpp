#pragma once
// The menus' look: the palette of the board carried over to the interface,
// and small builders for the pieces every menu template is made of. Sizes
// are on the 1080 x 1920 reference canvas.
#include <string>
#include <utility>

#include "platform/engine/math.hpp"
#include "platform/engine/object.hpp"
#include "platform/gui/layout.hpp"
#include "platform/gui/text.hpp"
#include "platform/render/procedural_art.hpp"

namespace vk {
class Button;
class Image;
class RawImage;
}  // namespace vk
class ScrollText;

namespace scenes::kit {

inline constexpr vk::Color kGroundTop = vk::Color::Hex(0xF9F6EF);
inline constexpr vk::Color kGroundBottom = vk::Color::Hex(0xECE6D8);
inline constexpr vk::Color kDivider = vk::Color::Hex(0xDED6C7);
inline constexpr vk::Color kInk = vk::Color::Hex(0x25282E);
inline constexpr vk::Color kInkDeep = vk::Color::Hex(0x0D0E11);
inline constexpr vk::Color kMuted = vk::Color::Hex(0x7A8CA9);
inline constexpr vk::Color kAccent = vk::Color::Hex(0x3F8BF4);
inline constexpr vk::Color kAccentDeep = vk::Color::Hex(0x2469DD);
inline constexpr vk::Color kAccentLight = vk::Color::Hex(0x6ECAF1);
inline constexpr vk::Color kPaper = vk::Color::Hex(0xE7E7E8);
inline constexpr vk::Color kCard = vk::Color::Hex(0xFFFDF8);
inline constexpr vk::Color kGold = vk::Color::Hex(0xF5B83D);
inline constexpr vk::Color kDiamond = vk::Color::Hex(0x35C9E8);
inline constexpr vk::Color kRed = vk::Color::Hex(0xE2554F);
inline constexpr vk::Color kGreen = vk::Color::Hex(0x3CB878);
inline constexpr vk::Color kBackdrop = vk::Color::Hex(0x0D0E11, 0.6f);

// The menu layer's bottom bar; lists under it leave this much room at their end.
inline constexpr float kBottomBarHeight = 180;

inline constexpr int kTitle = 72, kHeading = 56, kBody = 44, kCaption = 34, kSmall = 28;

vk::RectTransform* Stretch(vk::GameObject* go, float inset = 0);
vk::RectTransform* Place(vk::GameObject* go, vk::Vec2 anchor, vk::Vec2 size, vk::Vec2 position);
vk::Text* Label(vk::GameObject* parent, const std::string& name, const std::string& text, int size,
                vk::Color color, vk::FontStyle style = vk::FontStyle::Normal,
                vk::TextAnchor alignment = vk::TextAnchor::MiddleCenter);
// A rounded panel of that size on go (nine-sliced, so it stretches).
vk::Image* Rounded(vk::GameObject* go, vk::Vec2 size, float radius, vk::Color color, float outline = 0);
// The same for a panel that is only ever drawn nine-sliced (never filled or
// switched to whole): its picture keeps just the corners and edges, so a big
// panel costs no more to make than a small one.
vk::Image* RoundedPanel(vk::GameObject* go, vk::Vec2 size, float radius, vk::Color color, float outline = 0);
// A drawn icon filling its own object.
vk::Image* Icon(vk::GameObject* parent, const std::string& name, vk::ShapeKind kind, float size, vk::Color color,
                vk::Vec2 anchor, vk::Vec2 position);
vk::Image* Shape(vk::GameObject* parent, const std::string& name, vk::SpritePtr sprite, vk::Vec2 size,
                 vk::Color color, vk::Vec2 anchor, vk::Vec2 position);
// The paper ground, top to bottom, behind everything of a screen or panel.
vk::RawImage* Ground(vk::GameObject* parent);
// A pill button with a centred label: filled (main action) or outlined.
std::pair<vk::Button*, vk::Text*> Pill(vk::GameObject* parent, const std::string& name, const std::string& text,
                                       vk::Vec2 size, vk::Color color, bool filled = true);
// A clipped one-line box whose text runs round when it is too long.
ScrollText* Marquee(vk::GameObject* parent, const std::string& name, vk::Vec2 anchor, vk::Vec2 size, vk::Vec2 position,
                    int fontSize, vk::Color color, vk::FontStyle style = vk::FontStyle::Normal);
// Shows the text of a table key on label (its current text the default), following a change of language.
vk::Text* Localize(vk::Text* label, const char* key);
// Keeps label on one line of its box, its size stepping down to smallest, whatever text it is given.
vk::Text* FitOneLine(vk::Text* label, int smallest = kSmall);
// A three-step podium: the leaderboard icon.
vk::GameObject* Podium(vk::GameObject* parent, float size, vk::Color color, vk::Vec2 anchor, vk::Vec2 position);

}  // namespace scenes::kit
