/*
 * Reacts to star changes with pictures and effects, and loads the theme that a song names. The
 * base class subscribes to the star event while enabled and hands each new level to the virtual
 * OnStarChanged, where the derived themes act on levels 1 and 4 only. ThemeSetting turns the
 * song's theme name into a template path, falls back to the default theme, and keeps the copy's
 * theme component as currentTheme.
 */
#include "play/themes.hpp"

#include <algorithm>

#include "core/game_services.hpp"
#include "platform/data/resources.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/scene.hpp"
#include "ui/gui_start_in_game.hpp"

// ---------------------------------------------------------------- base

void GamePlayThemes::OnEnable() {
    // Derived classes that override OnEnable must call this one, or they receive no star changes.
    GUIStartInGame::OnStarChange.Join(this, &GamePlayThemes::OnStarChanged);
}

void GamePlayThemes::OnDisable() {
    GUIStartInGame::OnStarChange.Leave(this, &GamePlayThemes::OnStarChanged);
}

void GamePlayThemes::OnStarChanged(int) {}

// ---------------------------------------------------------------- normal

void NormalTheme::OnEnable() {
    GamePlayThemes::OnEnable();
    // The first picture therefore goes to bg2.
    activeBackground = bg2;
}

void NormalTheme::OnStarChanged(int level) {
    GamePlayThemes::OnStarChanged(level);
    if (level != 1 && level != 4) return;
    // A fade still running ends first (swapping the backgrounds), so two
    // fades never swap twice and hide both images.
    if (fade_.IsPlaying()) fade_.Complete();
    // Read only after the running fade has completed, because its swap changes which image is
    // active.
    vk::SpriteRenderer* active = activeBackground.get();
    if (!active) return;
    vk::GameObject* effect = nullptr;
    if (level == 4) {
        active->sprite = crow1;
        effect = effectCrown1.get();
    } else {
        active->sprite = star1;
        effect = effectStar1.get();
    }
    if (effect) effect->SetActive(true);
    // SwapBackground left this image switched off after the previous fade.
    active->gameObject()->SetActive(true);

    vk::SpriteRenderer* target = active;
    float end = 1;
    // The two images take turns. A lower active image gets its picture while still covered, then
    // the upper one fades to 0 and uncovers it. Next time the upper one is active: it gets its
    // picture at alpha 0 and fades to 1 over the lower.
    if (active->sortingOrder <= 0) {
        // The lower image: uncover it by fading the upper one out.
        target = active == bg1.get() ? bg2.get() : bg1.get();
        end = 0;
    }
    if (!target) return;
    // The image is read through its member each step (it may be destroyed
    // first); two words of capture keep the callbacks out of the heap.
    vk::Ref<vk::SpriteRenderer> NormalTheme::*which = target == bg1.get() ? &NormalTheme::bg1 : &NormalTheme::bg2;
    fade_ = vk::Tweens::To(
                target,
                [this, which] {
                    vk::SpriteRenderer* r = (this->*which).get();
                    return r ? r->alpha() : 0.f;
                },
                [this, which](float a) {
                    if (vk::SpriteRenderer* r = (this->*which).get()) r->SetAlpha(a);
                },
                end, kFadeSeconds)
                .SetEase(vk::Ease::Linear)
                .SetTarget(this)
                .OnComplete([this] { SwapBackground(); });
}

// Runs as each fade ends: the image that is now covered or transparent becomes the one for the
// next picture, and is hidden until then.
void NormalTheme::SwapBackground() {
    activeBackground = activeBackground == bg1 ? bg2 : bg1;
    if (activeBackground) activeBackground->gameObject()->SetActive(false);
}

// ---------------------------------------------------------------- rain

void RainTheme::OnStarChanged(int level) {
    GamePlayThemes::OnStarChanged(level);
    // Nothing here switches an effect off again, so the star's effect stays on beside the crown's.
    if (level == 4 && effectCrown1) effectCrown1->SetActive(true);
    if (level == 1 && effectStar1) effectStar1->SetActive(true);
}

// ---------------------------------------------------------------- loading

void ThemeSetting::OnInitTheme() {
    // The default stays in place when there is no services object, no current song, or a song with
    // an empty theme name.
    std::string name = defaultThemeName;
    if (GameServices* hub = GameServices::instance.get()) {
        const auto& song = hub->sessionData.song;
        if (song && !song->theme.empty()) name = song->theme;
    }
    LoadTheme(name);
}

bool ThemeSetting::LoadThemeTemplate(const std::string& path) {
    // A malformed path is rejected before it reaches the template lookup.
    if (!vk::IsValidResourcePath(path)) {
        vk::Log::Error("Can't load theme : " + path);
        return false;
    }
    return vk::SceneManager::HasTemplate(path);
}

void ThemeSetting::LoadTheme(const std::string& name) {
    // The name comes from the downloaded catalogue: only our own themes'
    // names ever become a template path.
    std::string chosen = name;
    bool builtIn = std::find(builtInThemes.begin(), builtInThemes.end(), name) != builtInThemes.end();
    if (!builtIn) {
        vk::Log::Warn("Can't load theme : " + name);
        chosen = defaultThemeName;
    }
    std::string path = themesPath + "/" + chosen;
    // A built-in name may still lack a template, so the default gets a second try. If that fails
    // too, currentTheme is null and nothing is copied, so users of currentTheme must allow for
    // null.
    if (!LoadThemeTemplate(path)) {
        path = themesPath + "/" + defaultThemeName;
        if (!LoadThemeTemplate(path)) {
            vk::Log::Error("Can't load theme : " + path);
            currentTheme = nullptr;
            return;
        }
    }
    vk::GameObject* copy = vk::Instantiate(path, gameObject());
    if (!copy) {
        vk::Log::Error("Can't load theme : " + path);
        currentTheme = nullptr;
        return;
    }
    // Resets the scale of the copy, which now sits under this object, whatever scale the template
    // had.
    copy->transform.localScale = vk::Vec3::one();
    copy->name = name;
    currentTheme = copy->GetComponent<GamePlayThemes>();
}
