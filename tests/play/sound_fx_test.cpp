/*
 * Exercises the sound service that plays effects on one voice and looping menu music or song
 * previews on another. Stored preferences decide whether either may sound, so tests write them,
 * create the service, then call it or raise a game event and look at the two voices. Previews pass
 * through the download service and reach the voice some frames later, so those tests run frames
 * until the work settles before checking. The enabled flag is static and is reset around each
 * test.
 */
#include "play/sound_fx.hpp"

#include <chrono>
#include <optional>
#include <thread>

#include "core/main_thread.hpp"
#include "core/song_data_model.hpp"
#include "core/web_request.hpp"
#include "platform/audio/audio_test_util.hpp"
#include "platform/data/files.hpp"
#include "platform/data/preferences.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/net/http.hpp"
#include "play/audio_ctrl.hpp"
#include "play/bg_song_setting.hpp"
#include "play/game_play_ctrl.hpp"

namespace {

using audiotest::RampClip;

const char* kSound = SoundFx::kSoundSettingKey;
const char* kMusic = SoundFx::kBgSongKey;

class SoundFxTest : public audiotest::AudioTest {
  protected:
    SoundFxTest() {
        // Comes first so that preferences and cached songs are read and written in this test's
        // temporary folder.
        vk::SetDataDir(dir.path());
        SoundFx::isSoundEnabled = true;  // as at the start of a run
        vk::CreateObject("MainThread")->AddComponent<MainThread>();
        web = vk::CreateObject("WebRequest")->AddComponent<WebRequest>();
    }
    ~SoundFxTest() override { SoundFx::isSoundEnabled = true; }  // later tests start a fresh run

    // The service as the first scene makes it, with the stored preferences given.
    SoundFx* MakeFx(std::optional<int> sound = {}, std::optional<int> music = {}) {
        // Stored before the component is added, because creation reads the sound setting. An
        // argument left out leaves its key absent, which is a case of its own.
        auto& prefs = vk::Preferences::Instance();
        if (sound) prefs.SetInt(kSound, *sound);
        if (music) prefs.SetInt(kMusic, *music);
        auto* go = vk::CreateObject("SoundFx");
        auto* fxVoice = vk::CreateObject("Fx", go)->AddComponent<vk::AudioSource>();
        auto* bgVoice = vk::CreateObject("BG", go)->AddComponent<vk::AudioSource>();
        auto* fx = go->AddComponent<SoundFx>();
        // The voices and clips are set after creation, so the service can use them only from here
        // on.
        fx->sourceFx = fxVoice;
        fx->sourceBG = bgVoice;
        fx->missTile = missClip;
        fx->bgSong = menuClip;
        return fx;
    }

    // A song whose backing track is in the media cache (no transfer needed).
    SongDataModel CachedSong(int id) {
        SongDataModel song(id, "Song", "Someone", "", 0, "", "", "http://127.0.0.1:9/never.mp3");
        auto mp3 = vk::ReadFileBytes(std::filesystem::path(VK_TEST_DATA_DIR).parent_path().parent_path() /
                                     "core" / "data" / "web_request" / "tone.mp3");
        EXPECT_TRUE(mp3);
        // The name is built with the download service's own key functions, so its lookup finds
        // this file and the URL above is not contacted.
        WebRequest::SaveFile(*mp3, WebRequest::CombineFileSong(WebRequest::SongFileKey(song), "mp3"));
        return song;
    }

    // Frames until the decodes and hand-overs of the download service are done.
    void Settle() {
        // Ends when no decode or hand-over is pending, or after ten seconds so that a stuck decode
        // fails the test instead of hanging it.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            Frame();
            vk::HttpRequest::WaitForActivity(2);
        } while ((web->PendingDecodes() > 0 || MainThread::Pending() > 0) &&
                 std::chrono::steady_clock::now() < deadline);
        Frames(3);
    }

    int Stored(const char* key) {
        // Opens the preferences file afresh instead of asking the shared instance, so a value that
        // was set but not saved is noticed. The result is -99 for an absent key, a number no test
        // stores.
        return vk::Preferences(vk::DataPath(vk::Preferences::kFileName)).GetInt(key, -99);
    }

    vktest::TempDir dir;
    WebRequest* web = nullptr;
    // Two separate objects, because the tests tell effect and menu music apart by comparing clip
    // pointers.
    std::shared_ptr<vk::AudioClip> missClip = RampClip(480);
    std::shared_ptr<vk::AudioClip> menuClip = RampClip(4800);
};

TEST_F(SoundFxTest, CreationTakesTheStoredSoundSetting) {
    struct Case {
        std::optional<int> stored;
        // Only 1 or an absent key turns sound on; 2 counts as off just like 0.
        bool enabled;
    } cases[] = {{{}, true}, {1, true}, {0, false}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        // Neither the last case's stored value nor its static flag may carry over into this one.
        vk::Preferences::Instance().DeleteAll();
        SoundFx::isSoundEnabled = true;
        auto* fx = MakeFx(c.stored);
        EXPECT_EQ(SoundFx::instance.get(), fx) << "the last one created is the instance";
        EXPECT_EQ(SoundFx::isSoundEnabled, c.enabled);
        GamePlayCtrl::OnGameMissTile.Raise();
        EXPECT_EQ(fx->sourceFx->isPlaying(), c.enabled);
        if (c.enabled) {
            EXPECT_EQ(fx->sourceFx->clip(), missClip);
        }
        // Destroyed at once, so that this service no longer answers the miss event raised for the
        // next case.
        vk::DestroyImmediate(fx->gameObject());
    }
}

TEST_F(SoundFxTest, SoundSettingIsStoredAndSwitchesTheMenuMusic) {
    auto* fx = MakeFx();
    fx->IsEnableSound(false);
    EXPECT_FALSE(SoundFx::isSoundEnabled);
    EXPECT_EQ(Stored(kSound), 0);
    fx->PlayBGSong(nullptr);
    fx->PlaySoundFX(missClip);
    EXPECT_FALSE(fx->sourceBG->isPlaying());
    EXPECT_FALSE(fx->sourceFx->isPlaying());

    fx->IsEnableSound(true);
    EXPECT_EQ(Stored(kSound), 1);
    // Nobody asked for music since sound came back on: the switch itself starts the menu music.
    EXPECT_TRUE(fx->sourceBG->isPlaying());
    EXPECT_EQ(fx->sourceBG->clip(), menuClip);
    EXPECT_TRUE(fx->sourceBG->loop());

    // The same value again does nothing: the music is not restarted.
    Pull(100);
    // The pull has moved the position off zero, so a restart would show up as a different time.
    float at = fx->sourceBG->time();
    fx->IsEnableSound(true);
    EXPECT_FLOAT_EQ(fx->sourceBG->time(), at);

    fx->IsEnableSound(false);
    EXPECT_FALSE(fx->sourceBG->isPlaying());
    EXPECT_EQ(fx->currentBgSongId, -1);

    // Reading takes what is stored, whatever was set in memory.
    SoundFx::isSoundEnabled = true;
    // The overload without an argument also writes the value it read back into the static flag.
    EXPECT_FALSE(fx->IsEnableSound());
    EXPECT_FALSE(SoundFx::isSoundEnabled);
}

TEST_F(SoundFxTest, MenuMusicPreferenceGatesTheMenuMusic) {
    // The two settings run opposite ways: for sound 1 means on, for menu music 1 means off and 0
    // means on.
    auto* fx = MakeFx(1, 1);
    EXPECT_EQ(SoundFx::GetStateSongBG(), 1);
    fx->PlayBGSong(nullptr);
    EXPECT_FALSE(fx->sourceBG->isPlaying());

    fx->ChangeStateBGSong(0);
    EXPECT_EQ(Stored(kMusic), 0);
    EXPECT_TRUE(fx->sourceBG->isPlaying());
    EXPECT_EQ(fx->sourceBG->clip(), menuClip);

    fx->ChangeStateBGSong(1);
    EXPECT_EQ(Stored(kMusic), 1);
    EXPECT_FALSE(fx->sourceBG->isPlaying());

    // A preview that arrives while the menu music is off stays silent.
    fx->PlayBGSong(CachedSong(5));
    Settle();
    EXPECT_FALSE(fx->sourceBG->isPlaying());

    vk::Preferences::Instance().DeleteKey(kMusic);
    // An absent key reads as 0, so menu music is on by default.
    EXPECT_EQ(SoundFx::GetStateSongBG(), 0);
}

// The menu music decodes beside the first frames: asked for meanwhile, it starts when it arrives;
// stopped meanwhile, it stays silent.
TEST_F(SoundFxTest, MenuMusicStillDecodingStartsWhenItArrivesIfStillWanted) {
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(stopped);
        auto* fx = MakeFx(1, 0);
        fx->bgSong = nullptr;
        // Puts the service in the state where no clip is there but a load is under way. Any real
        // sound will do for the load, as only its arrival matters.
        fx->bgSongLoad = vk::ClipLoad::Start("Sounds/miss");
        fx->PlayBGSong(nullptr);
        if (stopped) fx->StopBGSong();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fx->bgSongLoad->done() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        // The wait above runs no frames, so this is the frame in which the service takes the
        // finished clip and drops the load. It takes the clip even when the music was stopped, and
        // just does not play it.
        Frame();
        ASSERT_TRUE(fx->bgSong);
        EXPECT_FALSE(fx->bgSongLoad);
        EXPECT_EQ(fx->sourceBG->isPlaying(), !stopped);
        if (!stopped) {
            EXPECT_EQ(fx->sourceBG->clip(), fx->bgSong);
        }
        // Destroy is carried out later, so a frame follows before the next round creates its own
        // service.
        vk::Destroy(fx->gameObject());
        Frame();
    }
}

TEST_F(SoundFxTest, PreviewPlaysTheSongsTrackOnceAndOnlyIfStillWanted) {
    auto* fx = MakeFx();
    fx->PlayBGSong(nullptr);
    SongDataModel song = CachedSong(7);
    fx->PlayBGSong(song);
    // The id is taken when the preview is asked for, before its clip arrives.
    EXPECT_EQ(fx->currentBgSongId, 7);
    Settle();
    ASSERT_TRUE(fx->sourceBG->isPlaying());
    auto preview = fx->sourceBG->clip();
    ASSERT_NE(preview, menuClip);
    // The tolerance is there because MP3 coding pads the sound, so the decoded length is not
    // exact.
    EXPECT_NEAR(preview->length(), 1.0f, 0.1f);
    EXPECT_TRUE(fx->sourceBG->loop());

    // The same song again is neither requested nor restarted.
    Pull(2400);
    fx->PlayBGSong(song);
    Settle();
    EXPECT_EQ(fx->sourceBG->clip(), preview);
    // 2400 frames at 48 kHz are 0.05 s. A restart would have put the position back to 0.
    EXPECT_NEAR(fx->sourceBG->time(), 0.05f, 1e-3f);

    // A song without a backing track plays the built-in music.
    fx->PlayBGSong(SongDataModel(8, "Piano", "Only", "", 0, "", "", ""));
    // No Settle is needed, as the built-in clip is already loaded and replaces the preview within
    // the call.
    EXPECT_EQ(fx->sourceBG->clip(), menuClip);
}

TEST_F(SoundFxTest, PreviewArrivingAfterStopStaysSilent) {
    // With the menu voice playing when the play starts, and with it idle.
    for (bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "menu music playing" : "menu voice idle");
        auto* fx = MakeFx();
        if (playing) fx->PlayBGSong(nullptr);
        fx->PlayBGSong(CachedSong(playing ? 20 : 21));
        fx->StopBGSong();
        // Stop resets the id to -1 only if the voice was playing. In the idle case the id still
        // matches the arriving preview, so the id alone cannot be what keeps it silent.
        EXPECT_EQ(fx->currentBgSongId, playing ? -1 : 21) << "an idle voice keeps the id";
        Settle();
        EXPECT_FALSE(fx->sourceBG->isPlaying());
        vk::DestroyImmediate(fx->gameObject());
    }
}

TEST_F(SoundFxTest, FailedPreviewKeepsTheMusicAndIsNotAskedAgain) {
    auto* fx = MakeFx();
    fx->PlayBGSong(nullptr);
    SongDataModel song(30, "Gone", "Nobody", "", 0, "", "", "file:///nowhere/gone.mp3");
    fx->PlayBGSong(song);
    Settle();
    EXPECT_EQ(log.Count("Error: "), 1);
    EXPECT_TRUE(fx->sourceBG->isPlaying());
    EXPECT_EQ(fx->sourceBG->clip(), menuClip);
    // The failed song's id stays current, so the second request counts as the same song and logs
    // no further error.
    EXPECT_EQ(fx->currentBgSongId, 30);
    fx->PlayBGSong(song);
    Settle();
    EXPECT_EQ(log.Count("Error: "), 1);
}

TEST_F(SoundFxTest, MenuToggleFlipsTheStoredStateAndItsIcon) {
    auto* fx = MakeFx();
    fx->PlayBGSong(nullptr);
    auto* go = vk::CreateObject("Toggle");
    // Kept inactive until the image, sprites and stored value are in place, because the toggle
    // reads the state and picks its icon when it becomes active.
    go->SetActive(false);
    auto* img = go->AddComponent<vk::Image>();
    auto* toggle = go->AddComponent<BgSongSetting>();
    toggle->img = img;
    toggle->on = std::make_shared<vk::Sprite>();
    toggle->off = std::make_shared<vk::Sprite>();
    vk::Preferences::Instance().SetInt(kMusic, 3);
    go->SetActive(true);
    // The value is kept as stored, not reduced to 0 or 1, and anything but 0 shows the off icon.
    EXPECT_EQ(toggle->state, 3);
    EXPECT_EQ(img->sprite, toggle->off);

    toggle->OnChangeStateTap();  // any value but 0 becomes 0
    EXPECT_EQ(toggle->state, 0);
    EXPECT_EQ(Stored(kMusic), 0);
    EXPECT_EQ(img->sprite, toggle->on);
    EXPECT_TRUE(fx->sourceBG->isPlaying());

    toggle->OnChangeStateTap();
    EXPECT_EQ(toggle->state, 1);
    EXPECT_EQ(Stored(kMusic), 1);
    EXPECT_EQ(img->sprite, toggle->off);
    EXPECT_FALSE(fx->sourceBG->isPlaying());
}

TEST_F(SoundFxTest, TapSoundPlaysWhateverTheSoundSetting) {
    auto* fx = MakeFx(0);
    ASSERT_FALSE(SoundFx::isSoundEnabled);
    auto* go = vk::CreateObject("Button");
    auto* voice = go->AddComponent<vk::AudioSource>();
    voice->SetClip(missClip);
    auto* ctrl = go->AddComponent<AudioCtrl>();
    Frame();
    vk::PointerEventData press;
    ctrl->OnPointerDown(press);
    EXPECT_TRUE(voice->isPlaying());
    // Stopped in between, so that the next check can pass only if PlayTapSound starts the voice
    // itself.
    voice->Stop();
    ctrl->PlayTapSound();
    EXPECT_TRUE(voice->isPlaying());
    // The tap comes from the button's own voice, which is why the sound setting does not silence
    // it.
    EXPECT_FALSE(fx->sourceFx->isPlaying());
}

}  // namespace
