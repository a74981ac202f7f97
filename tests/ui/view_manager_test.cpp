// The panel switcher, its panel variants and the avatar picture.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "core/main_thread.hpp"
#include "platform/data/files.hpp"
#include "platform/engine/scene.hpp"
#include "platform/net/http.hpp"
#include "platform/engine/time.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/render/texture.hpp"
#include "platform/tween/animation.hpp"
#include "support/http_server.hpp"
#include "support/test_support.hpp"
#include "ui/view_manager.hpp"

namespace {

// Checks a switcher that shows one panel of a group at a time, the ways single panels react to
// being shown or hidden, and a picture box that loads from an address. The first fixture registers
// four panels under one group; tests move between them by id and follow the current and last ids
// along with each panel's active state. The avatar tests ask for two addresses in a row and
// deliver the results in the opposite order, first by hand and then through a local server, to
// show that only the latest request may change the picture.
class ViewManagerTest : public vktest::EngineTest {
  protected:
    ViewManagerTest() {
        // The batch lives until the end of the constructor, so the group and all four panels are
        // wired to the switcher before it closes.
        vk::ActivationBatch batch;
        auto* root = vk::CreateObject("Views");
        views = root->AddComponent<ViewManager>();
        group = vk::CreateObject("Group", root);
        views->groupView = group;
        home = Panel<ViewHome>();
        setting = Panel<ViewSetting>();
        songs = Panel<ViewSongList>();
        challenge = Panel<ViewChallenge>();
    }
    template <class T>
    T* Panel() {
        auto* go = vk::CreateObject("Panel", group);
        auto* panel = go->AddComponent<T>();
        panel->OnValidate();  // authoring names it after its class
        // The order of registration is also the order in which Shown lists the ids.
        views->panelViews.push_back(panel);
        return panel;
    }
    // Asks each panel for its own active flag and ignores the group's. An empty result therefore
    // means that the panels themselves were switched off, not merely that their group was.
    std::vector<std::string> Shown() const {
        std::vector<std::string> ids;
        for (auto& p : views->panelViews)
            if (p->gameObject()->activeSelf()) ids.push_back(p->viewID);
        return ids;
    }
    ViewManager* views;
    vk::GameObject* group;
    ViewHome* home;
    ViewSetting* setting;
    ViewSongList* songs;
    ViewChallenge* challenge;
};

using Ids = std::vector<std::string>;

TEST_F(ViewManagerTest, PanelsTakeTheirClassNamesAndTheSwitcherIsTheInstance) {
    EXPECT_EQ(home->viewID, "ViewHome");
    EXPECT_EQ(challenge->viewID, "ViewChallenge");
    EXPECT_EQ(ViewManager::instance.get(), views);
    EXPECT_EQ(views->homeView, "ViewHome");
    EXPECT_TRUE(views->currentView.empty());
}

TEST_F(ViewManagerTest, ShowAndBackFollowTheLastViewAndItsBlock) {
    songs->blockCacheLastView = true;
    // The steps run on one switcher, each starting from the state the previous one left. Showing
    // ViewSetting over ViewHome makes ViewHome the last view; ViewSongList, which blocks, does not
    // replace it with ViewSetting, so back lands on ViewHome. Going back also clears the last
    // view. Hiding stores ViewChallenge as the last view, and the next back shows it again.
    struct Step {
        const char* action;  // "show <id>", "back" or "hide"
        Ids shown;
        const char* current;
        const char* last;
    } steps[] = {
        {"show ViewHome", {"ViewHome"}, "ViewHome", ""},
        {"show ViewSetting", {"ViewSetting"}, "ViewSetting", "ViewHome"},
        {"back", {"ViewHome"}, "ViewHome", ""},
        {"back", {"ViewHome"}, "ViewHome", ""},  // no last view: home, already shown
        {"show ViewSetting", {"ViewSetting"}, "ViewSetting", "ViewHome"},
        // A blocking panel leaves the last view alone: back skips the one before it.
        {"show ViewSongList", {"ViewSongList"}, "ViewSongList", "ViewHome"},
        {"back", {"ViewHome"}, "ViewHome", ""},
        {"show ViewChallenge", {"ViewChallenge"}, "ViewChallenge", "ViewHome"},
        {"hide", {}, "", "ViewChallenge"},
        {"back", {"ViewChallenge"}, "ViewChallenge", ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.action);
        std::string a = s.action;
        // True only when the text starts with "show "; the id follows those five characters.
        if (a.rfind("show ", 0) == 0)
            views->ShowView(a.substr(5));
        else if (a == "back")
            views->BackToLastView();
        else
            views->HideAllView();
        EXPECT_EQ(Shown(), s.shown);
        EXPECT_EQ(views->currentView, s.current);
        EXPECT_EQ(views->lastView, s.last);
        // Hiding is the one action that switches the group off, and the back step after it must
        // switch it on again.
        EXPECT_EQ(group->activeSelf(), a != "hide");
    }
}

TEST_F(ViewManagerTest, TheShownIdOnlyWakesTheGroup) {
    views->ShowView("ViewSetting");
    group->SetActive(false);
    setting->gameObject()->SetActive(false);  // changed behind the switcher's back
    // Asking for the id that is already current does not touch the panel, which stays off here,
    // and does not make it the last view either.
    views->ShowView("ViewSetting");
    EXPECT_TRUE(group->activeSelf());
    EXPECT_FALSE(setting->gameObject()->activeSelf());
    EXPECT_EQ(views->lastView, "");
}

TEST_F(ViewManagerTest, AnUnknownIdHidesAllAndLetsThePanelShowAgain) {
    views->ShowView("ViewHome");
    views->ShowView("ViewSetting");
    // The current view was ViewSetting and the last one ViewHome. The unknown id clears the first
    // and keeps the second, so ViewSetting is not remembered as the last view.
    views->ShowView("NoSuchView");
    EXPECT_EQ(Shown(), Ids{});
    EXPECT_TRUE(group->activeSelf());
    EXPECT_EQ(views->currentView, "");
    EXPECT_EQ(views->lastView, "ViewHome");
    // Works only because the current id was cleared: had it still been ViewSetting, this call
    // would have woken the group and left the panel hidden.
    views->ShowView("ViewSetting");
    EXPECT_EQ(Shown(), Ids{"ViewSetting"});
    EXPECT_EQ(views->currentView, "ViewSetting");
}

TEST_F(ViewManagerTest, APanelSwitchesItsObjectsAndPlaysItsClips) {
    auto* on = vk::CreateObject("OnlyWhenShown");
    auto* off = vk::CreateObject("OnlyWhenHidden");
    setting->subViewActive = {on};
    setting->subViewInActive = {off};
    auto showClip = std::make_shared<vk::AnimationClip>("show");
    showClip->AddTrack("", "localScale.x", vk::AnimationCurve::Linear(0, 0.5f, 0.2f, 1));
    auto hideClip = std::make_shared<vk::AnimationClip>("hide");
    hideClip->AddTrack("", "localScale.x", vk::AnimationCurve::Linear(0, 1, 0.2f, 0.5f));

    // Without a player, or without the clip for the direction: objects only.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        vk::Animation* player = variant == 0 ? nullptr : setting->gameObject()->GetComponent<vk::Animation>();
        if (variant == 1) player = setting->gameObject()->AddComponent<vk::Animation>();
        setting->anim = player;
        setting->show = variant == 2 ? vk::ClipRef(showClip) : nullptr;
        setting->hide = variant == 2 ? vk::ClipRef(hideClip) : nullptr;
        setting->SetViewState(true);
        EXPECT_TRUE(on->activeSelf());
        EXPECT_FALSE(off->activeSelf());
        EXPECT_TRUE(setting->gameObject()->activeSelf());
        if (player) {
            EXPECT_EQ(player->isPlaying(), variant == 2);
        }
        if (variant == 2) {
            EXPECT_TRUE(player->IsPlaying("show"));
        }
        setting->SetViewState(false);
        EXPECT_FALSE(on->activeSelf());
        EXPECT_TRUE(off->activeSelf());
        // Read with no frame in between: the panel goes inactive at once, even when it has a clip
        // for hiding.
        EXPECT_FALSE(setting->gameObject()->activeSelf());
    }
}

TEST_F(ViewManagerTest, AMessageDialogSwitchesOnlyItsOwnObject) {
    auto* go = vk::CreateObject("Message", group);
    auto* dialog = go->AddComponent<ViewMessageDialog>();
    auto* other = vk::CreateObject("Other");
    dialog->subViewActive = {other};
    // Switched off beforehand, so that a dialog which did act on its list would be caught turning
    // it on.
    other->SetActive(false);
    dialog->SetViewState(true);
    EXPECT_TRUE(go->activeSelf());
    EXPECT_FALSE(other->activeSelf());
    dialog->SetViewState(false);
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(ViewManagerTest, ADialogMessageHidesTwoRealSecondsAfterEachShow) {
    auto* go = vk::CreateObject("Dialog", group);
    auto* dialog = go->AddComponent<DialogMessage>();
    vk::Time::SetTimeScale(0);  // a paused game still hides it
    dialog->SetViewState(true);
    Frames(110);  // 1.83 s
    EXPECT_TRUE(go->activeSelf());
    // 110 + 12 = 122 frames are about 2.03 seconds, just past the limit.
    Frames(12);
    EXPECT_FALSE(go->activeSelf());

    // Shown again after a second: the first timer still hides it at its own time.
    dialog->SetViewState(true);
    Frames(60);
    dialog->SetViewState(true);
    // 60 + 65 = 125 frames after the first show, about 2.08 seconds, its timer has run out, while
    // the second show is only 65 frames old. Showing again does not restart the wait.
    Frames(65);
    EXPECT_FALSE(go->activeSelf());
    dialog->SetViewState(true);  // the second timer, 1 s later, hides this show
    // The second show's timer ends 180 frames after the first show. This third show came at frame
    // 125, so it is hidden after about 55 frames instead of 120.
    Frames(60);
    EXPECT_FALSE(go->activeSelf());
    // The time scale is shared by the whole engine, so it is put back for whatever runs next.
    vk::Time::SetTimeScale(1);
}

// ---------------------------------------------------------------- avatar

class AvatarBoxTest : public vktest::EngineTest {
  protected:
    AvatarBoxTest() {
        auto* go = vk::CreateObject("Avatar");
        box = go->AddComponent<AvatarBox>();
        image = go->AddComponent<vk::RawImage>();
        box->avatar = image;
    }
    // Builds what a finished download would hand over, with the address both in the request and as
    // its id, so OnAvatarLoaded can be called without any network.
    static std::shared_ptr<const WebRequest::RequestResult> Result(const std::string& url, vk::TexturePtr texture) {
        auto download = std::make_shared<WebRequest::Download>();
        download->url = url;
        download->texture = std::move(texture);
        auto result = std::make_shared<WebRequest::RequestResult>();
        result->request = download;
        result->requestId = url;
        return result;
    }
    // A single opaque grey pixel. The tests compare which texture is set and do not look at the
    // shade.
    static vk::TexturePtr Picture(std::uint8_t shade) {
        std::uint8_t px[4] = {shade, shade, shade, 255};
        return vk::Texture::FromRGBA(1, 1, px);
    }
    AvatarBox* box;
    vk::RawImage* image;
};

TEST_F(AvatarBoxTest, OnlyTheLastAddressShowsWhateverOrderTheyArriveIn) {
    auto a = Picture(10), b = Picture(200), initial = Picture(90);
    image->texture = initial;
    // No frame is run in this test; the results are handed in by hand below, which fixes their
    // order.
    box->UpdateData("http://127.0.0.1:1/a/picture?type=small");
    box->UpdateData("http://127.0.0.1:1/b/picture?type=small");
    EXPECT_EQ(box->currentUrl(), "http://127.0.0.1:1/b/picture?type=small");
    box->OnAvatarLoaded(nullptr);  // a failure changes nothing
    EXPECT_EQ(image->texture, initial);
    // Matches the address asked for last, so it is taken even though the earlier request is still
    // unanswered.
    box->OnAvatarLoaded(Result("http://127.0.0.1:1/b/picture?type=small", b));
    EXPECT_EQ(image->texture, b);
    box->OnAvatarLoaded(Result("http://127.0.0.1:1/a/picture?type=small", a));  // late: dropped
    EXPECT_EQ(image->texture, b);
}

// Through the cached downloader and a loopback server: B is asked for last
// and arrives first; A, arriving later, does not replace it.
TEST_F(AvatarBoxTest, ALateDownloadOfAnOlderAddressIsDropped) {
    // An empty folder of its own for the cache, so A's file cannot exist before the download that
    // this test waits for.
    vktest::TempDir dir;
    vk::SetDataDir(dir.path());
    {
        vk::ActivationBatch batch;
        vk::CreateObject("MainThread")->AddComponent<MainThread>();
        vk::CreateObject("WebRequest")->AddComponent<WebRequest>();
    }
    // The downloader's own test picture.
    const auto picture = std::filesystem::path(VK_TEST_DATA_DIR).parent_path().parent_path() / "core" / "data" /
                         "web_request" / "dot.png";
    std::ifstream in(picture, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as an empty string, so a missing picture stops the test
    // here with a clear cause.
    ASSERT_FALSE(png.empty());
    // Written by the test and read by a server thread, hence atomic. It and the picture bytes are
    // declared before the server, so they outlive the handlers that refer to them.
    std::atomic<bool> releaseA{false};
    vktest::HttpServer server;
    // Each connection serves one request and is then closed.
    server.server.set_keep_alive_max_count(1);
    server.server.Get("/a/picture", [&](const httplib::Request&, httplib::Response& res) {
        // Holds A's answer back until it is released. The limit of 5000 short waits keeps a test
        // that failed early from blocking the server for good.
        for (int i = 0; i < 5000 && !releaseA; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        res.set_content(png, "image/png");
    });
    server.server.Get("/b/picture", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(png, "image/png");
    });
    const std::string a = server.Url("/a/picture?type=small"), b = server.Url("/b/picture?type=small");
    auto initial = Picture(90);
    image->texture = initial;
    box->UpdateData(a);
    box->UpdateData(b);
    // Waits for network activity and then runs a frame so the result can reach the box, stopping
    // at the first change of picture. The limit of 2000 rounds turns a lost answer into a failure
    // instead of a hang.
    for (int i = 0; i < 2000 && image->texture == initial; ++i) {
        vk::HttpRequest::WaitForActivity(2);
        Frame();
    }
    ASSERT_NE(image->texture, initial);
    // A is still held back, so the new picture is B's. Both addresses serve the same bytes, so
    // only the texture object itself can tell later whether A replaced it.
    const vk::TexturePtr shownB = image->texture;
    releaseA = true;
    // A dropped picture leaves no trace on the image, so its cache file, named after the address,
    // is the sign that A has arrived.
    const std::string fileA = WebRequest::CombineFileSong(WebRequest::ValidateFileName(a), "png");
    for (int i = 0; i < 2000 && !WebRequest::IsFileExist(fileA); ++i) {
        vk::HttpRequest::WaitForActivity(2);
        Frame();
    }
    ASSERT_TRUE(WebRequest::IsFileExist(fileA));  // A did arrive, and went to the cache
    // The file may be there before the box is told, so a few more frames give the late result its
    // chance to do harm.
    Frames(3);
    EXPECT_EQ(image->texture, shownB);
    EXPECT_EQ(box->currentUrl(), b);
}

}  // namespace
