// Libraries opened on first use: found symbols work, a missing library or
// symbol is an answer with its reason, not a crash.
#include "platform/engine/lazy_library.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs the same checks with and without OpenAhead, which must make no difference to the caller.
// The lookup of an unknown name comes last, after error() was seen to be empty.
TEST(LazyLibrary, OpensOnFirstUseOrAheadAndFindsItsCalls) {
    struct Case {
        const char* what;
        bool ahead;
    } cases[] = {{"first use", false}, {"opened ahead", true}};
    for (const Case& c : cases) {
        vk::LazyLibrary m("libm.so.6");
        if (c.ahead) m.OpenAhead();
        auto cosine = m.Get<double (*)(double)>("cos");
        ASSERT_NE(cosine, nullptr) << c.what;
        EXPECT_DOUBLE_EQ(cosine(0.5), std::cos(0.5)) << c.what;
        EXPECT_TRUE(m.Open()) << c.what;
        EXPECT_EQ(m.error(), "") << c.what;
        EXPECT_EQ(m.Symbol("no_such_call_in_libm"), nullptr) << c.what;
    }
}

// OpenAhead reports nothing itself; the failure shows in the calls that follow, and error() names
// the library.
TEST(LazyLibrary, AMissingLibraryGivesNoCallsAndSaysWhy) {
    vk::LazyLibrary gone("libvelkari-none.so.9");
    gone.OpenAhead();
    EXPECT_FALSE(gone.Open());
    EXPECT_EQ(gone.Symbol("anything"), nullptr);
    EXPECT_NE(gone.error().find("cannot open libvelkari-none.so.9"), std::string::npos) << gone.error();
}

TEST(LazyLibrary, ACallTableStopsAtTheFirstMissingCallAndNamesIt) {
    using Unary = double (*)(double);
    vk::LazyLibrary m("libm.so.6");
    Unary cosine = nullptr, missing = nullptr, sine = nullptr;
    // Each call hands back something that can be called again, so a whole table reads as one
    // chain. sin does exist in the library, so a null sine shows that the chain stopped before it.
    vk::LazyLibrary::Calls get(m);
    get(cosine, "cos")(missing, "no_such_call_in_libm")(sine, "sin");
    EXPECT_NE(cosine, nullptr);
    EXPECT_EQ(sine, nullptr) << "calls after a missing one are left null";
    EXPECT_FALSE(get.ok());
    EXPECT_EQ(get.why(), "libm.so.6 has no no_such_call_in_libm");

    vk::LazyLibrary gone("libvelkari-none.so.9");
    vk::LazyLibrary::Calls none(gone);
    // If the library can't be opened, why() carries the reason for that instead of naming the
    // call.
    none(cosine, "cos");
    EXPECT_FALSE(none.ok());
    EXPECT_NE(none.why().find("cannot open libvelkari-none.so.9"), std::string::npos) << none.why();
}

}  // namespace
