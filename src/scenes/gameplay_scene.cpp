/*
 * Builds the play screen from nothing when its scene is loaded. The camera comes first because the
 * markers, the music line and the theme hang under it; the tile pool and the audio voice follow,
 * and then the controller that receives pointers to them. The HUD is built only after that, as it
 * reads the pool and fills further fields of the controller. The continue panel and the loading
 * overlay come last, on canvases of their own with rising sorting orders.
 */
#include "scenes/gameplay_scene.hpp"

#include <memory>
#include <string>

#include "core/screen_transition.hpp"
#include "platform/audio/audio_mixer.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/options.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/text.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/procedural_art.hpp"
#include "platform/render/sprite.hpp"
#include "play/align_camera.hpp"
#include "play/audio_player.hpp"
#include "play/game_play_ctrl.hpp"
#include "play/load_song_file_ctrl.hpp"
#include "play/sound_font_player.hpp"
#include "play/themes.hpp"
#include "play/tile_pool.hpp"
#include "scenes/board_templates.hpp"
#include "scenes/continue_panel.hpp"
#include "scenes/gameplay_hud.hpp"

namespace scenes {
namespace {

// Four tile steps of 4.8 fill the view's height.
constexpr float kOrthoSize = 9.6f;
// The music line one step above the bottom edge.
constexpr float kMusicLineY = -kOrthoSize + 4.8f;
// Idle tiles wait far to the side of the board.
constexpr float kPoolX = 1000.0f;
constexpr vk::Color kBoardColor = vk::Color::Hex(0x12141f);
constexpr vk::Color kMusicLineColor = vk::Color::Hex(0x4fc3f7, 0.8f);
constexpr vk::Color kBarColor = vk::Color::Hex(0x0d0e11);  // ink

// An empty object: what counts is its transform, which whoever holds it can move or read.
vk::GameObject* Marker(const std::string& name, vk::GameObject* parent) {
    return vk::CreateObject(name, parent);
}

vk::SpriteRenderer* Bar(vk::GameObject* go, vk::Vec2 size, vk::Color color, int order) {
    auto* sprite = go->AddComponent<vk::SpriteRenderer>();
    // A square without rounding, stretched by slicing to whatever size is asked for. The draw mode
    // is set before SetSize, as the size applies to sliced sprites.
    sprite->sprite = vk::ProceduralArt::RoundedRect(40, 40, 0);
    sprite->drawMode = vk::SpriteDrawMode::Sliced;
    sprite->SetSize(size);
    sprite->color = color;
    sprite->sortingOrder = order;
    return sprite;
}

// Both anchors are the same point, so the size delta is the full size and the position counts from
// that point of the parent.
vk::RectTransform* Place(vk::GameObject* go, vk::Vec2 anchor, vk::Vec2 size, vk::Vec2 position) {
    auto* rect = vk::RectTransform::Ensure(go);
    rect->SetAnchors(anchor, anchor);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return rect;
}

vk::Text* Label(vk::GameObject* parent, const std::string& name, const std::string& text, int size) {
    auto* go = vk::CreateObject(name, parent);
    auto* label = go->AddComponent<vk::Text>();
    label->text = text;
    label->fontSize = size;
    label->color = vk::Color::White();
    label->alignment = vk::TextAnchor::MiddleCenter;
    // Labels lie on top of the buttons they name, so they take no raycasts and leave the touch to
    // the button's image.
    label->raycastTarget = false;
    return label;
}

vk::Button* MakeButton(vk::GameObject* parent, const std::string& name, const std::string& text,
                       vk::Vec2 position, vk::Color color) {
    constexpr vk::Vec2 kSize{340, 130};
    auto* go = vk::CreateObject(name, parent);
    Place(go, {0.5f, 0.5f}, kSize, position);
    auto* image = go->AddComponent<vk::Image>();
    image->sprite = vk::ProceduralArt::RoundedRect(kSize.x, kSize.y, 40);
    image->type = vk::Image::Type::Sliced;
    image->color = color;
    auto* button = go->AddComponent<vk::Button>();
    // The image is both what is seen of the button and its target graphic.
    button->targetGraphic = image;
    auto* label = Label(go, "Text", text, 52);
    Place(label->gameObject(), {0.5f, 0.5f}, kSize, {0, 0});
    return button;
}

// The overlay over the whole screen while the song's files load.
LoadSongFileCtrl* BuildLoadingOverlay() {
    auto* canvas = vk::CreateObject("LoadingCanvas");
    vk::RectTransform::Ensure(canvas);
    auto* layer = canvas->AddComponent<vk::Canvas>();
    // Above the HUD's 10 and the continue panel's 20, so the overlay covers both while loading.
    layer->sortingOrder = 50;
    layer->fitAspect = kBoardAspect;

    auto* overlay = vk::CreateObject("LoadSongFile", canvas);
    auto* rect = vk::RectTransform::Ensure(overlay);
    // Anchors at opposite corners with a size delta of zero make the overlay follow the size of
    // its canvas.
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
    overlay->AddComponent<vk::Image>()->color = vk::Color(0, 0, 0, 0.85f);  // and it takes the touches
    auto* loader = overlay->AddComponent<LoadSongFileCtrl>();

    constexpr vk::Vec2 kBarSize{760, 36};
    auto* bar = vk::CreateObject("Bar", overlay);
    Place(bar, {0.5f, 0.5f}, kBarSize, {0, 0});
    auto* back = bar->AddComponent<vk::Image>();
    back->sprite = vk::ProceduralArt::RoundedRect(kBarSize.x, kBarSize.y, 18);
    back->type = vk::Image::Type::Sliced;
    back->color = vk::Color::Hex(0x3a3f58);
    auto* fillGo = vk::CreateObject("Fill", bar);
    // Same size and place as the bar's back, so the filled part covers it exactly from one end.
    Place(fillGo, {0.5f, 0.5f}, kBarSize, {0, 0});
    auto* fill = fillGo->AddComponent<vk::Image>();
    fill->sprite = vk::ProceduralArt::RoundedRect(kBarSize.x, kBarSize.y, 18);
    fill->type = vk::Image::Type::Filled;
    fill->fillMethod = vk::Image::FillMethod::Horizontal;
    fill->color = vk::Color::Hex(0x4fc3f7);
    fill->raycastTarget = false;
    loader->fill = fill;

    auto* error = vk::CreateObject("GroupDownloadError", overlay);
    // The group hangs 260 below the centre and its children count from there: the message is
    // centred at -140 and the buttons at -320. The message box starts at -80, clear of the bar,
    // which ends at -18.
    Place(error, {0.5f, 0.5f}, {900, 600}, {0, -260});
    Place(Label(error, "Message", "The song could not be downloaded.", 46)->gameObject(), {0.5f, 0.5f},
          {880, 120}, {0, 120});
    // At 340 wide the two buttons span -370 to -30 and 30 to 370, which leaves 60 between them.
    MakeButton(error, "RetryButton", "Retry", {-200, -60}, vk::Color::Hex(0x2bb673))
        ->onClick.Join(loader, &LoadSongFileCtrl::TryDownloadAgain);
    MakeButton(error, "HomeButton", "Home", {200, -60}, vk::Color::Hex(0x5c6077))
        ->onClick.Join(loader, &LoadSongFileCtrl::BackToHome);
    // Starts hidden; the loader gets the group below, so it can show message and buttons together.
    error->SetActive(false);
    loader->groupDownLoadError = error;
    return loader;
}

void BuildGamePlay(vk::Scene&) {
    // The board camera carries the edge markers, the lane dividers and the
    // music line, so they keep their place on screen as it scrolls.
    auto* cameraGo = vk::CreateObject("BoardCamera");
    auto* camera = cameraGo->AddComponent<vk::Camera>();
    // The size is half the view's height: 9.6 gives 19.2 units, or four steps of 4.8.
    camera->orthographicSize = kOrthoSize;
    camera->backgroundColor = kBoardColor;
    // The board keeps its shape in any window: tiles never stretch and all
    // four lanes stay whole.
    camera->SetAspect(kBoardAspect);
    // The parts of the window outside the board's shape are left as bars in the bar colour.
    camera->letterbox = true;
    camera->barColor = kBarColor;

    auto* align = vk::CreateObject("AlignCamera")->AddComponent<AlignCamera>();
    align->top = Marker("Top", cameraGo);
    align->bottom = Marker("Bottom", cameraGo);
    align->left = Marker("Left", cameraGo);
    align->right = Marker("Right", cameraGo);
    // Three lines divide four lanes.
    for (int k = 0; k < 3; ++k) {
        // The theme's background draws the lane lines; these only mark them.
        align->lines.push_back(Marker("Line" + std::to_string(k), cameraGo));
    }
    auto* musicLine = Marker("MusicLine", cameraGo);
    // Relative to the camera: -9.6 + 4.8 = -4.8, a quarter of the view's height above the bottom
    // edge.
    musicLine->transform.localPosition = {0, kMusicLineY, 0};
    Bar(musicLine, {40, 0.06f}, kMusicLineColor, 6);
    align->musicLine = musicLine;

    // The theme's background scrolls with the camera.
    auto* theme = vk::CreateObject("ThemeSetting", cameraGo)->AddComponent<ThemeSetting>();
    ConfigureThemeSetting(*theme);

    // The parent for tiles in play. The controller and the bonus controller are both given this
    // object, so they work on the same set.
    auto* tiles = vk::CreateObject("Tiles");
    auto* poolGo = vk::CreateObject("TilePool");
    auto* pool = poolGo->AddComponent<TilePool>();
    auto* idle = vk::CreateObject("Pool", poolGo);
    idle->transform.localPosition = {kPoolX, 0, 0};
    // Set before the pool is configured and before the HUD is built, which creates the bonus tile
    // under this object.
    pool->poolTf = idle;
    ConfigureTilePool(*pool, poolGo);

    // The backing track, on a group whose exposed pitch holds the speed-up's pitch down.
    auto* music = vk::CreateObject("AudioPlayer");
    auto* voice = music->AddComponent<vk::AudioSource>();
    auto mixer = vk::AudioMixer::Create("GamePlay");
    auto group = mixer->CreateGroup("BackingTrack");
    // The name is the player's own constant, so the parameter it addresses is the one exposed
    // here. Without the group on the source, the pitch set there would not reach the music.
    mixer->ExposeParameter(AudioPlayer::kPitchParameter, group, vk::MixerParam::Pitch);
    voice->SetOutputAudioMixerGroup(group);
    auto* player = music->AddComponent<AudioPlayer>();
    player->source = voice;

    vk::CreateObject("SoundFontPlayer")->AddComponent<SoundFontPlayer>();

    // Created after the parts it refers to, so each field can be filled at once.
    auto* ctrl = vk::CreateObject("GamePlayCtrl")->AddComponent<GamePlayCtrl>();
    ctrl->gameCamera = camera;
    ctrl->alignCamera = align;
    ctrl->audioPlayer = player;
    ctrl->tilePool = pool;
    ctrl->themeSetting = theme;
    ctrl->tileActiveTf = tiles;
    // Taken from the app's options once, when the scene is built.
    ctrl->autoPlay = vk::AppOptions::Get().autoplay;
    ctrl->gameObject()->AddComponent<Random>();
    // Needs the finished pool and controller: it sets the controller's bonus and free-revive
    // fields itself.
    BuildGamePlayHud(*ctrl, *pool, tiles, *camera);
    // The returned component is not kept here or for the overlay below; both live on in the scene.
    BuildContinuePanel();

    BuildLoadingOverlay();
}

}  // namespace

void RegisterGamePlay() {
    // Only hands over the function; the objects are made when the scene manager runs it for this
    // scene.
    vk::SceneManager::Register(SceneConstant::GAMEPLAY, BuildGamePlay);
}

}  // namespace scenes
