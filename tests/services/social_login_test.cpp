/*
 * Drives SocialLoginManager against a fake social service and a fake cloud, from sign-in through
 * the profile fetch to the cloud "Login" call. Replies are placed in social.graph by path, and the
 * tests then read back social.paths, the cloud calls and the log. Callbacks are delivered through
 * the main-thread queue, so a test has to run MainThread::Process or some frames before it looks
 * at an answer. The manager is held in a static instance, which the fixture clears after each
 * test.
 */
#include <gtest/gtest.h>

#include "cloud_fixture.hpp"

namespace {

class SocialLoginTest : public cloudtest::CloudTest {
  protected:
    // The key is stored without a leading slash, although the profile fetch is recorded in
    // social.paths with one.
    SocialLoginTest() {
        social.graph["me?fields=id,name,email"] = R"({"id":"42","name":"Ann","email":"ann@example.org"})";
    }
    ~SocialLoginTest() override { SocialLoginManager::instance = nullptr; }
    // Signs in and runs the main-thread queue; the profile's id, "null" for none.
    std::string SignIn(SocialLoginManager* m) {
        // A callback that never runs leaves "unanswered", so silence can't be mistaken for an
        // answer of null.
        std::string got = "unanswered";
        m->SignIn([&](const SocialProfile* p) { got = p ? p->id : "null"; });
        // The queue is run twice so that a step queued during the first pass can still answer
        // before got is returned.
        MainThread::Process();
        MainThread::Process();
        return got;
    }
};

TEST_F(SocialLoginTest, SignInAnswersWithTheProfileOrNull) {
    struct Case {
        const char* name;
        bool initialized, session, loginSucceeds;
        const char* graphReply;  // null: the path has no reply (the request failed)
        std::string expect;
        int logins;
        const char* logLine;
    } cases[] = {
        {"not initialised", false, false, true, nullptr, "null", 0, "ERROR SignIn: the social-login service is not"},
        {"session: fetched without a login", true, true, true, nullptr, "42", 0, nullptr},
        {"login succeeds", true, false, true, nullptr, "42", 1, nullptr},
        {"login refused", true, false, false, nullptr, "null", 1, "ERROR SignIn failed: refused"},
        {"empty profile", true, true, true, "", "null", 0, "ERROR FetchProfile: the profile is empty"},
        {"garbage profile", true, true, true, "<html>oops", "null", 0, "ERROR FetchProfile: the profile is empty"},
        {"profile without id", true, true, true, R"({"name":"Ann"})", "null", 0, "FetchProfile: the profile is empty"},
    };
    // One manager serves all the rows, so each row has to reset the log, the login counter and the
    // recorded paths, or it would see what the row before left behind.
    SocialLoginManager* m = Manager();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        social.initialized = c.initialized;
        social.session = c.session;
        social.loginSucceeds = c.loginSucceeds;
        social.logins = 0;
        social.paths.clear();
        // A null graphReply puts the good profile in place, which is why "login succeeds" can
        // expect "42"; only a row with its own text, even an empty one, replaces it.
        social.graph["me?fields=id,name,email"] =
            c.graphReply ? c.graphReply : R"({"id":"42","name":"Ann","email":"ann@example.org"})";
        EXPECT_EQ(SignIn(m), c.expect);
        EXPECT_EQ(social.logins, c.logins);
        if (c.logins) {
            EXPECT_EQ(social.permissions, (std::vector<std::string>{"public_profile", "email"}));
        }
        // These are the rows that get as far as the fetch. "not initialised" and "login refused"
        // stop earlier, with a null graphReply and the answer "null", so no path is expected of
        // them.
        if (c.expect == "42" || c.graphReply) {
            EXPECT_EQ(social.paths, std::vector<std::string>{"/me?fields=id,name,email"});
            EXPECT_TRUE(log.Contains("ERROR FetchProfile"));
        }
        if (c.logLine) {
            EXPECT_TRUE(log.Contains(c.logLine));
        }
        for (const auto& line : log.Lines()) EXPECT_EQ(line.find("ann@example.org"), std::string::npos) << line;
    }
}

// Start-up with a stored session has two waits: the service must come up, and the store must hold
// a profile. The first five frames meet only the first, so no cloud call may exist until Ready has
// run.
TEST_F(SocialLoginTest, AStoredSessionLinksOnceWhenTheProfileIsLoaded) {
    social.session = true;
    SocialLoginManager* m = Manager();  // not initialised yet: Init, then a wait for the profile
    std::vector<bool> linked;
    m->OnProfileLinked = [&](bool ok) { linked.push_back(ok); };
    Frames(5);
    EXPECT_TRUE(social.initialized);
    EXPECT_TRUE(cloud.calls.empty()) << "linked before the profile was loaded";
    Ready();
    Frames(3);
    ASSERT_EQ(cloud.Count("Login"), 1u);
    EXPECT_EQ(store->SocialId(), "42");
    EXPECT_EQ(cloud.calls[0].bearer, "token-a");
    cloud.Complete(0, cloudtest::Json(R"({"result_code":0,"is_new":true})"));
    Frames(2);
    EXPECT_EQ(linked, std::vector<bool>{true});
    // A later initialisation notice does not link again.
    m->OnSdkInitialized();
    Frames(3);
    EXPECT_EQ(cloud.Count("Login"), 1u);

    // With the service already up, a new manager activates it and signs in without a callback.
    SocialLoginManager::instance = nullptr;
    social.activations = 0;
    social.paths.clear();
    Manager();
    Frames(2);
    EXPECT_EQ(social.activations, 1);
    EXPECT_EQ(social.paths.size(), 1u);
    EXPECT_EQ(cloud.Count("Login"), 1u) << "that sign-in's profile is dropped";
}

TEST_F(SocialLoginTest, AFailedStartupFetchLinksNothing) {
    social.session = true;
    // With no replies at all the fetch fails, so OnProfileLinked must report false without any
    // cloud call.
    social.graph.clear();
    SocialLoginManager* m = Manager();
    std::vector<bool> linked;
    m->OnProfileLinked = [&](bool ok) { linked.push_back(ok); };
    Ready();
    Frames(5);
    EXPECT_EQ(cloud.Count("Login"), 0u);
    EXPECT_EQ(linked, std::vector<bool>{false}) << "the panel must leave its waiting state";
}

TEST_F(SocialLoginTest, FriendsAreReadAsRowsAndNotLogged) {
    social.initialized = social.session = true;
    SocialLoginManager* m = Manager();
    std::optional<int> count;
    const SocialProfile* second = nullptr;
    bool called = false;
    social.graph["me/friends?fields=id,name&limit=5000"] = R"({"data":[{"id":"7","name":"Bo"},{"id":"9","name":"Cy"}]})";
    m->GetListFriendInfo([&](const SocialProfileFriends* f) {
        called = true;
        // A null record leaves count empty, so the check for 2 further down fails instead of the
        // callback crashing.
        if (!f) return;
        count = f->Count();
        // The row is used only inside the callback, so nothing here relies on the record living on
        // after it. If the cast fails, the name compares as "" and the check fails.
        second = dynamic_cast<const SocialProfile*>(f->GetModelAt(1));
        EXPECT_EQ(second ? second->name : "", "Cy");
        EXPECT_EQ(f->GetModelAt(2), nullptr);
        EXPECT_EQ(f->GetModelAt(-1), nullptr);
    });
    MainThread::Process();
    EXPECT_EQ(count, std::optional<int>(2));
    EXPECT_EQ(social.paths.back(), "me/friends?fields=id,name&limit=5000");
    EXPECT_FALSE(log.Contains("Bo")) << "the friends' names went to the log";
    EXPECT_FALSE(log.Contains("ERROR Friends"));

    // No reply: null. A record without a list counts nothing.
    social.graph.clear();
    called = false;
    count.reset();
    m->GetListFriendInfo([&](const SocialProfileFriends* f) {
        called = true;
        EXPECT_EQ(f, nullptr);
    });
    MainThread::Process();
    EXPECT_TRUE(called);
    // A default-built record has to be usable too: it counts 0, and even index 0 is out of range
    // and gives null.
    SocialProfileFriends none;
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(none.GetModelAt(0), nullptr);
}

// Dots, slashes, "?", "=" and "#" are percent-encoded while letters and digits stay, so "/me?"
// becomes "%2Fme%3F". The id thus remains a single path segment and can't start a query of its
// own. An empty id leaves an empty segment, seen as "graph//picture".
TEST_F(SocialLoginTest, TheAvatarAddressCarriesOnlyAnEncodedId) {
    SocialLoginManager* m = Manager();
    Ready();
    struct Case {
        const char* id;
        const char* url;
    } cases[] = {
        {"", "http://127.0.0.1:9/graph//picture?type=small"},
        {"42", "http://127.0.0.1:9/graph/42/picture?type=small"},
        {"../me?x=1#", "http://127.0.0.1:9/graph/%2E%2E%2Fme%3Fx%3D1%23/picture?type=small"},
    };
    for (const auto& c : cases) {
        store->user_data->facebook_id = c.id;
        EXPECT_EQ(m->AvatarUrl(), c.url);
    }
}

}  // namespace
