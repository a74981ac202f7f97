/*
 * Checks two audio widgets: one that applies reverb presets from a drop-down, and one that speeds
 * a track up and shows the progress of two downloads. The tempo widget begins its work once its
 * object is active, so the fixture builds it inactive and each test finishes the set-up first. The
 * download tests then run frames and judge the outcome from the log, the stored progress and the
 * fill of the bar.
 */
#include "play/audio_test_widgets.hpp"

#include "platform/audio/audio_mixer.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/audio_test_util.hpp"
#include "platform/audio/reverb.hpp"
#include "platform/audio/reverb_filter.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/net/http.hpp"
#include "play/audio_player.hpp"
#include "support/http_server.hpp"

namespace {

class AudioWidgetsTest : public audiotest::AudioTest {};

TEST_F(AudioWidgetsTest, TheDropDownListsEveryPresetAndAppliesTheChosenOne) {
    auto* go = vk::CreateObject("Reverb");
    go->AddComponent<vk::AudioSource>();
    auto* filter = go->AddComponent<vk::AudioReverbFilter>();
    auto* list = vk::CreateObject("List")->AddComponent<vk::Dropdown>();
    // A stale option is put in first: the exact count below holds only if the widget replaces the
    // list instead of adding to it.
    list->AddOptions({"left over"});
    auto* widget = go->AddComponent<AudioFillter>();
    widget->drp = list;
    Frame();
    EXPECT_EQ(widget->reverbFilter.get(), filter);
    ASSERT_EQ(static_cast<int>(list->options.size()), vk::kReverbPresetCount);
    // Counting down makes every step after the first a move to a different index, so index 0 is
    // also reached by a change.
    for (int k = vk::kReverbPresetCount - 1; k >= 0; --k) {
        SCOPED_TRACE(k);
        auto preset = static_cast<vk::ReverbPreset>(k);
        EXPECT_EQ(list->options[static_cast<std::size_t>(k)].text, vk::ReverbPresetName(preset));
        list->SetValue(k);  // the change event applies it at once
        EXPECT_EQ(filter->reverbPreset(), preset);
    }
}

class TempoTest : public audiotest::AudioTest {
  protected:
    TempoTest() {
        go = vk::CreateObject("Tempo");
        // Must come before the widget is added, so that a test can still set testHost or the bar
        // before anything starts.
        go->SetActive(false);
        voice = go->AddComponent<vk::AudioSource>();
        mixer = vk::AudioMixer::Create("Tests");
        group = mixer->CreateGroup("Tempo");
        mixer->ExposeParameter(AudioPlayer::kPitchParameter, group, vk::MixerParam::Pitch);
        voice->SetOutputAudioMixerGroup(group);
        bar = vk::CreateObject("Bar")->AddComponent<vk::Image>();
        bar->type = vk::Image::Type::Filled;
        widget = go->AddComponent<TempoFillter>();
        widget->fill = bar;
    }
    // Frames until both downloads ended (bounded).
    void RunDownloads() {
        // Each download logs either "ok" or "Error: " when it ends, so two such entries mean both
        // are over. The limit of 600 rounds keeps a stalled download from hanging the test; the
        // checks after it then fail.
        for (int i = 0; i < 600 && log.Count("ok") + log.Count("Error: ") < 2; ++i) {
            vk::HttpRequest::WaitForActivity(5);
            Frame();
        }
    }
    vk::GameObject* go;
    vk::AudioSource* voice;
    std::shared_ptr<vk::AudioMixer> mixer;
    std::shared_ptr<vk::AudioMixerGroup> group;
    vk::Image* bar;
    TempoFillter* widget;
};

TEST_F(TempoTest, ChangTempoSpeedsUpAndHoldsThePitchAtItsLimit) {
    go->SetActive(true);
    Frame();
    EXPECT_EQ(widget->tempoVoice.get(), voice);
    widget->ChangTempo();
    EXPECT_FLOAT_EQ(voice->pitch(), 2.4f);
    float myPitch = 0;
    ASSERT_TRUE(mixer->GetFloat(AudioPlayer::kPitchParameter, myPitch));
    // 1 / 2.4 is about 0.417, below the limit, so the pitch stays at 0.6.
    EXPECT_FLOAT_EQ(myPitch, 0.6f);
    EXPECT_TRUE(log.Contains("INFO 0.6"));
}

TEST_F(TempoTest, WithoutATestHostNothingIsFetched) {
    // Starts the bar away from zero, so the check for 0 below proves that the widget reset it.
    bar->SetFillAmount(0.7f);
    go->SetActive(true);
    Frames(3);
    EXPECT_TRUE(log.Contains("INFO 0.4"));
    EXPECT_TRUE(log.Contains("INFO 0.5"));
    EXPECT_TRUE(log.Contains("no test host"));
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0);
    EXPECT_FLOAT_EQ(widget->dic_progress["mp3"], 0);
}

TEST_F(TempoTest, EachDownloadFillsItsHalfAndAFailureLeavesItsHalf) {
    vktest::HttpServer server;
    server.server.set_keep_alive_max_count(1);  // no idle connection holds up the server's stop
    // Only the song has a handler, so the other request gets a 404 and provides the failing half.
    server.server.Get("/test_folder/song.mp3", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(20000, 'x'), "audio/mpeg");
    });
    // Has to be set before the object is activated; without a host nothing is fetched.
    widget->testHost = server.Url("");
    go->SetActive(true);
    RunDownloads();
    EXPECT_EQ(log.Count("INFO ok"), 1);
    EXPECT_EQ(log.Count("INFO Error: "), 1);
    EXPECT_TRUE(log.Contains("404"));
    EXPECT_FLOAT_EQ(widget->dic_progress["mp3"], 0.5f);
    EXPECT_FLOAT_EQ(widget->dic_progress["midi"], 0);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.5f);
}

TEST_F(TempoTest, ProgressIsSharedByTheKeysAndMayGoBack) {
    bar->SetFillAmount(0);
    widget->UpdateProgress("mp3", 0.8f);
    // Each key counts for half of the bar: 0.8 / 2 = 0.4, then 0.4 + 1 / 2 = 0.9, and after the
    // step back 0.2 / 2 + 0.5 = 0.6.
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.4f);
    widget->UpdateProgress("midi", 1);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.9f);
    widget->UpdateProgress("mp3", 0.2f);  // no guard: the bar moves back
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.6f);
    // A key other than the two downloads has no share, so the bar stays where it was.
    widget->UpdateProgress("other", 1);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.6f);
    widget->UpdateProgress("midi", 9);  // a share is at most a whole
    EXPECT_FLOAT_EQ(widget->dic_progress["midi"], 1);
}

}  // namespace
