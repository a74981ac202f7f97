#pragma once
// Board themes: a built-in template chosen by the song, holding the board's
// background, the tile templates the pool copies, and decorations that react
// to the first star and the first crown.
#include <string>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/render/sprite.hpp"
#include "platform/tween/tween.hpp"
#include "play/tile_data.hpp"

class GamePlayThemes : public vk::Component {
  public:
    std::vector<vk::Ref<TileData>> tileDatas;  // one template per kind

    void OnEnable() override;
    void OnDisable() override;
    // The new star level: 1-3 stars, 4-6 crowns.
    virtual void OnStarChanged(int level);

    // The first template of exactly kind T, or null.
    template <class T>
    T* GetTileData() const {
        for (const auto& t : tileDatas)
            if (auto* p = dynamic_cast<T*>(t.get())) return p;
        return nullptr;
    }
};

// Cross-fades two background images to the first star's and first crown's pictures.
class NormalTheme : public GamePlayThemes {
  public:
    static constexpr float kFadeSeconds = 3.5f;

    // The upper one has a sorting order above 0.
    vk::Ref<vk::SpriteRenderer> bg1, bg2;
    vk::SpritePtr star1, crow1;
    vk::Ref<vk::GameObject> effectStar1, effectCrown1;
    vk::Ref<vk::SpriteRenderer> activeBackground;  // receives the next picture

    void OnEnable() override;
    void OnStarChanged(int level) override;

  private:
    void SwapBackground();
    vk::Tween fade_;
};

// Switches effect objects on at the first star and the first crown.
class RainTheme : public GamePlayThemes {
  public:
    vk::Ref<vk::GameObject> effectStar1, effectCrown1;  // either may be absent

    void OnStarChanged(int level) override;
};

// Loads the song's theme at the start of a play.
class ThemeSetting : public vk::Component {
  public:
    std::string themesPath;        // template folder of the themes
    std::string defaultThemeName;  // when the song names none or an unknown one
    // The themes the game ships; a song's theme name is only looked up among these.
    std::vector<std::string> builtInThemes;
    vk::Ref<GamePlayThemes> currentTheme;

    void OnInitTheme();
    void LoadTheme(const std::string& name);

  private:
    bool LoadThemeTemplate(const std::string& path);
};
