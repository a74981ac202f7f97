// Social accounts: sign-up and login under /auth/, the graph under /graph/.
#include "backend_support.hpp"
#include "server/png.hpp"

namespace vktest::backend {
namespace {

class SocialTest : public ServerTest {};

TEST_P(SocialTest, RegisterLogInAndLogOut) {
    Reply made =
        PostJson("/auth/register", {{"name", "Ann"}, {"password", "correct horse"}, {"email", "a@b.c"}});
    ASSERT_EQ(made.status, 200) << made.body;
    Json m = made.json();
    std::string token = m["token"];
    EXPECT_EQ(token.size(), 64u);
    // Finding no other character means that the token consists of lower-case hex digits only.
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(m["name"], "Ann");

    Reply login = PostJson("/auth/login", {{"name", "Ann"}, {"password", "correct horse"}});
    ASSERT_EQ(login.status, 200);
    // The second token belongs to the same account but is a session of its own. The checks below
    // log out the first and expect only that one to stop working.
    std::string second = login.json()["token"];
    EXPECT_NE(second, token) << "a new token per login";
    EXPECT_EQ(login.json()["id"], m["id"]);

    EXPECT_EQ(Get("/graph/me", token).status, 200) << "earlier sessions stay valid";
    // Logging out needs a live session too. The 64 f's have the right form but belong to nobody,
    // and both refusals leave Ann's sessions alone.
    EXPECT_EQ(PostBody("/auth/logout", "", "text/plain").status, 401);
    EXPECT_EQ(PostBody("/auth/logout", "", "text/plain", std::string(64, 'f')).status, 401);
    EXPECT_EQ(PostBody("/auth/logout", "", "text/plain", token).status, 200);
    EXPECT_EQ(Get("/graph/me", token).status, 401);
    EXPECT_EQ(Get("/graph/me", second).status, 200);
}

TEST_P(SocialTest, RefusedSignUpsAndLogins) {
    // Ann must exist first, or the cases for a taken name and a wrong password would test
    // something else.
    Register("Ann");
    // 409 is kept for a name already in use, 401 for name and password that do not match an
    // account, and 400 for input that breaks a rule before any account matters. The numeric
    // password has eight digits, so its type is what gets it refused and not its length.
    struct Case {
        const char* why;
        const char* path;
        Json body;
        int status;
    } cases[] = {
        {"name taken", "/auth/register", {{"name", "Ann"}, {"password", "another one"}}, 409},
        {"short password", "/auth/register", {{"name", "Bob"}, {"password", "short"}}, 400},
        {"blank name", "/auth/register", {{"name", "   "}, {"password", "long enough"}}, 400},
        {"long name", "/auth/register", {{"name", std::string(33, 'b')}, {"password", "long enough"}}, 400},
        {"name with a newline", "/auth/register", {{"name", "B\nob"}, {"password", "long enough"}}, 400},
        {"password not text", "/auth/register", {{"name", "Bob"}, {"password", 12345678}}, 400},
        {"email not an address",
         "/auth/register",
         {{"name", "Bob"}, {"password", "long enough"}, {"email", "x"}},
         400},
        {"wrong password", "/auth/login", {{"name", "Ann"}, {"password", "wrong horse"}}, 401},
        {"unknown name", "/auth/login", {{"name", "Nobody"}, {"password", "correct horse"}}, 401},
        {"no password", "/auth/login", {{"name", "Ann"}}, 400},
    };
    for (const Case& c : cases) {
        Reply r = PostJson(c.path, c.body);
        EXPECT_EQ(r.status, c.status) << c.why << ": " << r.body;
        EXPECT_FALSE(r.json().contains("token")) << c.why;
    }
    EXPECT_EQ(PostBody("/auth/login", "garbage{", "application/json").status, 400);
    // Both replies must carry the same message, so that the answer does not reveal which names
    // have accounts.
    EXPECT_EQ(PostJson("/auth/login", {{"name", "Ann"}, {"password", "wrong horse"}}).json()["extra"],
              PostJson("/auth/login", {{"name", "Nobody"}, {"password", "wrong horse"}}).json()["extra"])
        << "an unknown name reads like a wrong password";
}

TEST_P(SocialTest, GraphAnswersTheTokensAccountAndItsFriends) {
    // Ann signs up with an e-mail address because the graph's answer about her own account has to
    // include it.
    Reply made =
        PostJson("/auth/register", {{"name", "Ann"}, {"password", "correct horse"}, {"email", "a@b.c"}});
    std::string annId = made.json()["id"], annToken = made.json()["token"];
    auto [bobId, bobToken] = Register("Bob");
    auto [cyId, cyToken] = Register("Cy");

    Reply me = Get("/graph/me?fields=id,name,email", annToken);
    ASSERT_EQ(me.status, 200);
    // Compared as text, so the order of the keys counts as well as their values.
    EXPECT_EQ(me.body, "{\"id\":\"" + annId + "\",\"name\":\"Ann\",\"email\":\"a@b.c\"}");
    EXPECT_EQ(Get("/graph/me?fields=id,name,email", bobToken).json()["name"], "Bob");
    EXPECT_EQ(Get("/graph//me?fields=id,name,email", annToken).body, me.body)
        << "the path's own slash is no matter";

    // An account without friends gets an empty list and not an error.
    EXPECT_EQ(Get("/graph/me/friends?fields=id,name&limit=5000", annToken).body, R"({"data":[]})");
    {
        // The links are written straight to the database through a second handle while the server
        // runs, and the handle is closed again before the next request. Ann is the first name in
        // one call and the second in the other, so the link must work from either side.
        auto store = Open();
        store->AddFriends(std::stoll(annId), std::stoll(cyId));
        store->AddFriends(std::stoll(bobId), std::stoll(annId));
    }
    Json friends = Get("/graph/me/friends?fields=id,name,email&limit=5000", annToken).json();
    ASSERT_EQ(friends["data"].size(), 2u);
    // The request asks for email, but a friend's record must hold id and name only; comparing the
    // whole record fails on any further key. Bob comes first although Cy was linked before him, so
    // the list does not follow the order of linking.
    EXPECT_EQ(friends["data"][0], (Json{{"id", bobId}, {"name", "Bob"}})) << "no friend's e-mail address";
    EXPECT_EQ(friends["data"][1], (Json{{"id", cyId}, {"name", "Cy"}}));
    EXPECT_EQ(Get("/graph/me/friends?fields=id,name&limit=1", annToken).json()["data"].size(), 1u);
    // Cy sees Ann but not Bob: the friend of a friend is not included.
    EXPECT_EQ(Get("/graph/me/friends?fields=id,name", cyToken).json()["data"].size(), 1u);

    for (const char* path : {"/graph/me", "/graph/me/friends"}) {
        EXPECT_EQ(Get(path).status, 401) << path;
        EXPECT_EQ(Get(path, std::string(64, '0')).status, 401) << path;
    }
    // The limit has to be a number of at least 1; a bad one is refused and not replaced by a
    // default.
    EXPECT_EQ(Get("/graph/me/friends?limit=x", annToken).status, 400);
    EXPECT_EQ(Get("/graph/me/friends?limit=0", annToken).status, 400);
}

TEST_P(SocialTest, PicturesAreGeneratedUntilOneIsUploaded) {
    auto [id, token] = Register("Ann");
    // No token is sent: anyone may fetch a picture, while uploading one needs a session.
    Reply generated = Get("/graph/" + id + "/picture?type=small");
    ASSERT_EQ(generated.status, 200);
    EXPECT_EQ(generated.contentType, "image/png");
    EXPECT_TRUE(vk::server::LooksLikePng(generated.body, 50));
    EXPECT_EQ(Get("/graph/" + id + "/picture?type=small").body, generated.body)
        << "the same picture every time";
    auto [otherId, otherToken] = Register("Bob");
    // The picture depends on the account, so two players can be told apart before either uploads
    // one.
    EXPECT_NE(Get("/graph/" + otherId + "/picture?type=small").body, generated.body);
    EXPECT_EQ(Get("/graph/" + id + "/picture").body, generated.body) << "small by default";
    EXPECT_TRUE(vk::server::LooksLikePng(Get("/graph/" + id + "/picture?type=large").body, 200));

    // 8 x 8 pixels of four bytes each. Setting the first and the fourth byte of a pixel to 255
    // makes it red and fully opaque.
    std::vector<std::uint8_t> red(8 * 8 * 4, 0);
    for (std::size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    std::string upload = vk::server::EncodePng(8, 8, red);
    EXPECT_EQ(PostBody("/auth/picture", upload, "image/png").status, 401);
    // The content type says PNG in both refused uploads, so the body itself must be looked at. The
    // second one is a real PNG from the server's own generator and is refused for its size.
    EXPECT_EQ(PostBody("/auth/picture", "GIF89a not a png", "image/png", token).status, 400);
    EXPECT_EQ(PostBody("/auth/picture", vk::server::AvatarPng("big", 600), "image/png", token).status, 400);
    ASSERT_EQ(PostBody("/auth/picture", upload, "image/png", token).status, 200);
    // The upload comes back byte for byte, even for type=small, and takes the place of the
    // generated picture.
    EXPECT_EQ(Get("/graph/" + id + "/picture?type=small").body, upload);

    // An account that does not exist gives 404, an unknown type for an existing one 400. In the
    // last request %2f stands for a slash, so the id decodes to a path; it must be treated as no
    // account and never be followed.
    EXPECT_EQ(Get("/graph/999999/picture?type=small").status, 404);
    EXPECT_EQ(Get("/graph/" + id + "/picture?type=huge").status, 400);
    EXPECT_EQ(Get("/graph/..%2f..%2fetc/picture?type=small").status, 404);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SocialTest, ::testing::ValuesIn(kKinds), KindName);

}  // namespace
}  // namespace vktest::backend
