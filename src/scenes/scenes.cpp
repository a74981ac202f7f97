/*
 * Registers the game's scenes and builds the first one, which creates the services the others use.
 * RegisterAll has to run before a scene is loaded by name; it creates no objects itself. BuildInit
 * then reads the list of built-in files once, shares it between the loader and the song hub, adds
 * the fade, popup, online and ad layers, and creates InitGameManager last. Services are mostly
 * plain objects with one component, whose fields are filled right after it is added.
 */
#include "scenes/scenes.hpp"

#include <sstream>

#include "core/game_services.hpp"
#include "core/init_game_manager.hpp"
#include "core/main_thread.hpp"
#include "core/remote_config.hpp"
#include "core/screen_transition.hpp"
#include "core/user_data_helper.hpp"
#include "core/web_request.hpp"
#include "core/x_loader.hpp"
#include "platform/audio/audio.hpp"
#include "platform/data/resources.hpp"
#include "platform/data/settings.hpp"
#include "platform/engine/random.hpp"
#include "platform/services/ads_inhouse.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/graphic.hpp"
#include "play/sound_fx.hpp"
#include "scenes/board_templates.hpp"
#include "scenes/challenge_scene.hpp"
#include "scenes/developer_panel.hpp"
#include "scenes/gameplay_scene.hpp"
#include "scenes/leaderboard_scene.hpp"
#include "scenes/menu_scene.hpp"
#include "scenes/popups.hpp"
#include "scenes/result_scene.hpp"
#include "scenes/social_login_scene.hpp"
#include "scenes/songlist_scene.hpp"
#include "services/ads_manager.hpp"
#include "services/analytic_helper.hpp"
#include "services/api_client.hpp"
#include "services/local_push_service.hpp"
#include "services/location_service.hpp"
#include "services/message_helper.hpp"

namespace scenes {
namespace {

// One row of the list. The owner decides which of the two filters below picks it up; a row with
// another owner is ignored by both.
struct EmbeddedFile {
    std::string name, path, owner;
};

// The built-in files listed in assets/embedded.txt (file name, resource path, owning service).
std::vector<EmbeddedFile> EmbeddedFiles() {
    std::vector<EmbeddedFile> files;
    auto table = vk::LoadResourceText("embedded.txt");
    if (!table) {
        // Startup goes on with an empty list, so both owners simply get no built-in files.
        vk::Log::Error("The list of built-in files is missing");
        return files;
    }
    std::istringstream lines(*table);
    std::string line;
    std::getline(lines, line);  // header
    while (std::getline(lines, line)) {
        // With Windows line ends the last cell would read "XLoader\r" and match no owner.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream cells(line);
        EmbeddedFile file;
        // Rows with fewer than three cells, blank lines among them, are skipped without a message,
        // and cells after the third are ignored. "a.bin", "data/a.bin" and "XLoader" parted by
        // tabs give name, path and owner in that order; spaces do not separate cells.
        if (!std::getline(cells, file.name, '\t') || !std::getline(cells, file.path, '\t') ||
            !std::getline(cells, file.owner, '\t'))
            continue;
        files.push_back(std::move(file));
    }
    return files;
}

// Reads the loader's files into memory right away, unlike the songs below. A resource that cannot
// be read is left out silently, so the result may be shorter than the list.
std::vector<XLoader::Item> EmbeddedItems(const std::vector<EmbeddedFile>& files) {
    std::vector<XLoader::Item> items;
    for (const auto& file : files)
        if (file.owner == "XLoader")
            if (auto bytes = vk::LoadResourceBytes(file.path))
                items.push_back({file.name, "", std::move(*bytes)});
    return items;
}

// Song files are many and large: the hub reads each one when it is first asked for.
std::vector<EmbedInfo> EmbeddedSongs(const std::vector<EmbeddedFile>& files) {
    std::vector<EmbedInfo> infos;
    // The empty optional marks content not read yet; the path is kept so it can be fetched later.
    for (const auto& file : files)
        if (file.owner == "GameServices") infos.push_back({file.name, file.path, std::nullopt});
    return infos;
}

// A canvas filling the window, at a sorting order.
vk::GameObject* MakeCanvas(const std::string& name, int order, vk::GameObject* parent = nullptr) {
    auto* go = vk::CreateObject(name, parent);
    vk::RectTransform::Ensure(go);
    go->AddComponent<vk::Canvas>()->sortingOrder = order;
    return go;
}

// The ads facade with its one network. The application key is a deployment setting.
void BuildAds() {
    auto* go = vk::CreateObject("AdsManager");
    auto* network = vk::CreateObject("Ads_Mediation", go)->AddComponent<Ads_Mediation>();
    AdsConfig config;
    config.name = "Ads_Mediation";
    config.appIDAndroid = vk::Settings::Get("adsAppKey", "VELKARI_ADS_APP_KEY", VK_ADS_APP_KEY);
    config.totalCache = 2;
    config.delayRequest = 0.25f;  // a load cycle about every 15 s
    network->adsConfig = config;
    // The network has its configuration before the manager gets it in its list.
    go->AddComponent<AdsManager>()->adsItems = {network};

    // In-house ads promote a song of the catalogue.
    if (auto* inHouse = dynamic_cast<vk::InHouseAds*>(&vk::AdsMediationService::Default())) {
        inHouse->SetCreativeSource([] {
            vk::AdCreative creative;
            // The hub is looked up on each call instead of being captured, so the source holds no
            // pointer that could outlive it. No hub, an empty catalogue or a null song gives a
            // default creative.
            GameServices* hub = GameServices::instance.get();
            if (!hub || hub->songs.empty()) return creative;
            // Relies on the upper bound being exclusive: with 3 songs the index must be 0, 1 or 2.
            const auto& song = hub->songs[vk::Random::Range(0, static_cast<int>(hub->songs.size()))];
            if (song) creative = {song->songName, song->author};
            return creative;
        });
    }
}

void BuildInit(vk::Scene&) {
    // One read of the list serves both owners.
    const std::vector<EmbeddedFile> embedded = EmbeddedFiles();
    // Comes before the online services, whose callbacks are sent through MainThread::Do.
    vk::CreateObject("MainThread")->AddComponent<MainThread>();
    vk::CreateObject("UserDataHelper")->AddComponent<UserDataHelper>();
    auto* analytics = vk::CreateObject("AnalyticHelper")->AddComponent<AnalyticHelper>();
    analytics->analytics = {std::make_shared<Analytic_Cloud>(), std::make_shared<Analytic_Engine>()};
    auto* loader = vk::CreateObject("XLoader")->AddComponent<XLoader>();
    loader->embedItems = EmbeddedItems(embedded);
    vk::CreateObject("RemoteConfigService")->AddComponent<RemoteConfigService>();
    auto* location = vk::CreateObject("LocationService");
    auto* locationService = location->AddComponent<LocationService>();
    // A missing resource becomes an empty text here, and the same goes for the song table below;
    // neither stops the startup.
    locationService->localizationTxt = vk::LoadResourceText("Configs/localization.txt").value_or("");
    auto* hub = vk::CreateObject("GameServices")->AddComponent<GameServices>();
    hub->songTxt = vk::LoadResourceText("Configs/songdata_global.txt").value_or("");
    hub->embedData = EmbeddedSongs(embedded);
    vk::CreateObject("WebRequest")->AddComponent<WebRequest>();
    vk::CreateObject("APIClient")->AddComponent<APIClient>();
    auto* soundGo = vk::CreateObject("SoundFx");
    auto* soundFx = soundGo->AddComponent<SoundFx>();
    // Effects and background music have a source each, so one can be played or stopped without
    // cutting off the other.
    soundFx->sourceFx = vk::CreateObject("Fx", soundGo)->AddComponent<vk::AudioSource>();
    soundFx->sourceBG = vk::CreateObject("BG", soundGo)->AddComponent<vk::AudioSource>();
    soundFx->missTile = vk::LoadClipResource("Sounds/miss");
    // The menu music decodes beside the first frames; nothing plays it on the null device.
    if (vk::AudioSystem::running() && !vk::AudioSystem::device().nullDevice)
        soundFx->bgSongLoad = vk::ClipLoad::Start("Sounds/menu");

    // The fade layer over everything, clear at first.
    auto* fadeCanvas = MakeCanvas("TransitionCanvas", 1000);
    vk::DontDestroyOnLoad(fadeCanvas);
    auto* layer = vk::CreateObject("Fade", fadeCanvas);
    auto* rect = vk::RectTransform::Ensure(layer);
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
    auto* image = layer->AddComponent<vk::Image>();
    image->color = vk::Color::Black();
    auto* group = layer->AddComponent<vk::CanvasGroup>();
    group->alpha = 0;
    // The black image covers the whole window even at alpha 0. If the group blocked raycasts,
    // nothing beneath could be pressed.
    group->blocksRaycasts = false;
    auto* transition = fadeCanvas->AddComponent<ScreenTransition>();
    transition->transitionGroup = group;

    // The popup layer is in place before the online services, whose login prompt and refusal
    // messages go through its controller.
    BuildPopupLayer();
    BuildOnlineServices();
    BuildAds();
    vk::CreateObject("LocalPushService")->AddComponent<LocalPushService>();
    auto* messaging = vk::CreateObject("MessageHelper");
    messaging->AddComponent<MessageHelper>();
    vk::DontDestroyOnLoad(messaging);
    // Last, so that every object above already exists when the game's own startup begins.
    vk::CreateObject("InitGameManager")->AddComponent<InitGameManager>();
}

void BuildMenu(vk::Scene&) {
    // The panel stays off unless the setting turns it on.
    BuildMenuLayer(vk::Settings::GetBool("developerPanel", "VELKARI_DEVELOPER_PANEL", false));
}

}  // namespace

void RegisterAll() {
    // The game is portrait: a landscape window shows it centred between bars.
    vk::Canvas::SetPillarBoxAspect(kBoardAspect);
    vk::SceneManager::Register(kFirstScene, BuildInit);
    // This scene holds a single bare object and has no builder of its own.
    vk::SceneManager::Register(SceneConstant::LOADING, [](vk::Scene&) { vk::CreateObject("Loading"); });
    vk::SceneManager::Register(SceneConstant::MENU, BuildMenu);
    // From here on each call adds the scenes or templates of its own file; a new screen needs its
    // call in this list to be found by name.
    RegisterPopups();
    RegisterSocialLogin();
    RegisterMenuPopups();
    RegisterSonglist();
    RegisterBoardTemplates();
    RegisterGamePlay();
    RegisterResult();
    RegisterLeaderboard();
    RegisterChallenge();
}

}  // namespace scenes
