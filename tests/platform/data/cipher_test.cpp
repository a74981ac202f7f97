#include "platform/data/cipher.hpp"

#include <gtest/gtest.h>

namespace {

using namespace vk::Cipher;
constexpr std::string_view kKey = "Rw7tPzQm2xLbVh9sNc4e";

TEST(Cipher, KnownAnswers) {
    EXPECT_EQ(Md5Hex(kKey), "4c7d5cb63e4d436d31c9b1aa550e6942");
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    struct Case {
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"hello", "NzVzC40Dqr8="},
        {"", "Eu4m693MKj8="},
        {"F\xc3\xbcr Elise", "nG3N5habDxwEELt0tL7Dgg=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encrypt(c.plain, kKey), c.cipher) << c.plain;
        EXPECT_EQ(Decrypt(c.cipher, kKey), c.plain) << c.cipher;
    }
}

TEST(Cipher, BuildKeyIsTheConfiguredOne) { EXPECT_EQ(FileKey(), kKey); }

TEST(Cipher, RoundTripsAcrossBlockBoundaries) {
    // 7, 8 and 9 bytes straddle one DES block; padding must add a whole block at 8.
    for (std::size_t n : {1u, 7u, 8u, 9u, 16u, 1000u}) {
        std::string text(n, 'x');
        for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(i * 37);
        auto enc = Encrypt(text, "other key");
        ASSERT_TRUE(enc);
        EXPECT_EQ(Base64Decode(*enc)->size(), (n / 8 + 1) * 8) << n;
        EXPECT_EQ(Decrypt(*enc, "other key"), text) << n;
    }
}

TEST(Cipher, BadInputDeciphersToAFailure) {
    std::string sixteen = Base64Encode(std::string(16, 'A'));  // whole blocks, but garbage padding
    const char* bad[] = {
        "not base64!",   // outside the alphabet
        "NzVzC40Dqr8",   // not whole groups
        "NzVz=40Dqr8=",  // '=' inside
        "NzVzC40D",      // six bytes: not whole blocks
        "",              // nothing to decipher
        "NzVzC40Dqr8=NzVz",
    };
    for (const char* b : bad) EXPECT_FALSE(Decrypt(b, kKey)) << b;
    EXPECT_FALSE(Decrypt(sixteen, kKey));
    // Deciphering under another key breaks the padding of this text.
    EXPECT_FALSE(Decrypt("NzVzC40Dqr8=", "wrong"));
}

TEST(Base64, EncodesAndDecodesTheStandardForm) {
    struct Case {
        std::string plain;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {std::string("\xfb\xff\x00", 3), "+/8A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.plain), c.encoded);
        EXPECT_EQ(Base64Decode(c.encoded), c.plain) << c.encoded;
    }
    EXPECT_EQ(Base64Decode("Zm9v\r\nYg=="), "foob");  // line breaks as files may hold them
    for (const char* b : {"Z", "Zg=", "Zg===", "Z===", "Zm9v-_==", "=Zm9"})
        EXPECT_FALSE(Base64Decode(b)) << b;
}

}  // namespace
