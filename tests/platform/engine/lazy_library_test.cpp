// Libraries opened on first use: found symbols work, a missing library or
// symbol is an answer with its reason, not a crash.
#include "platform/engine/lazy_library.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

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

TEST(LazyLibrary, AMissingLibraryGivesNoCallsAndSaysWhy) {
    vk::LazyLibrary gone("libvelkari-none.so.9");
    gone.OpenAhead();
    EXPECT_FALSE(gone.Open());
    EXPECT_EQ(gone.Symbol("anything"), nullptr);
    EXPECT_NE(gone.error().find("cannot open libvelkari-none.so.9"), std::string::npos) << gone.error();
}

}  // namespace
