/*
 * Checks the streaming JSON writer against nlohmann's tree, whose output serves as the reference
 * text. Floats, strings and long output go through the writer, and the result is compared with a
 * fixed table, with the tree's dump or with the value parsed back. Random inputs use fixed seeds,
 * so a failure comes back on the next run. Where a test reads the text, the writer has first gone
 * out of scope or been flushed, because it buffers its output.
 */
#include "play/json_out.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

#include "play/midi_to_notes.hpp"

namespace {

// The string ends where FormatJsonFloat says the text ends, so buf needs no terminating zero. The
// text has to fit in 32 bytes.
std::string Formatted(float value) {
    char buf[32];
    return std::string(buf, FormatJsonFloat(buf, value));
}

// What the JSON tree printed for the float: its shortest decimal as a double.
std::string TreeText(float value) {
    return nlohmann::json(JsonFloat(value)).dump();
}

// Counts digits from the first nonzero one up to the exponent. Zeros after that count too, even
// the one in a closing ".0": "0.0052083335" gives 8, "100.0" gives 4 and "0.0" gives 0.
int SignificantDigits(const std::string& text) {
    int n = 0;
    bool leading = true;
    for (char c : text) {
        if (c == 'e') break;
        if (c < '0' || c > '9') continue;
        if (leading && c == '0') continue;
        leading = false;
        ++n;
    }
    return n;
}

std::string Escaped(const std::string& text) {
    std::string out;
    {
        // The inner scope ends the writer before out is returned, so buffered text is not missing
        // from the result.
        JsonOut json(out);
        json.String(text);
    }
    return out;
}

}  // namespace

// Pins the layout at its edges: 1e-4 is still written plainly and 1e-5 is not, and 1e15 already
// takes an exponent, which has a sign and at least two digits. Infinities and NaN become null
// because JSON has no number for them. 123456789 comes out as 123456792 because floats of that
// size are 8 apart.
TEST(JsonOut, FloatsTakeTheTreeLayout) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0.0"},          {-0.0f, "-0.0"},        {1.0f, "1.0"},
        {100.0f, "100.0"},      {0.5f, "0.5"},          {-2.75f, "-2.75"},
        {1e-4f, "0.0001"},      {1e-5f, "1e-05"},       {1.5e-5f, "1.5e-05"},
        {123456789.0f, "123456792.0"}, {1e15f, "1e+15"}, {1e16f, "1e+16"},
        {3.4028235e38f, "3.4028235e+38"}, {12345678900.0f, "12345678848.0"}, {inf, "null"},
        {-inf, "null"},         {std::nanf(""), "null"}, {0.0052083335f, "0.0052083335"},
    };
    for (const auto& c : cases) EXPECT_EQ(Formatted(c.value), c.text) << c.value;
}

TEST(JsonOut, FloatsAreShortestAndMeanWhatTheTreeMeant) {
    // Floats of every size, the song times and lengths among them.
    std::mt19937 rng(33);
    std::vector<float> values;
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns spread the values over the exponents, which random decimals would
        // not. Infinities and NaN are dropped below, since null cannot be read back.
        uint32_t bits = static_cast<uint32_t>(rng());
        float v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v)) values.push_back(v);
    }
    // Seconds per tick at 500000 microseconds and 480 ticks per quarter, about 0.00104.
    const float tick = 500000.0f / 1000000.0f / 480.0f;
    for (uint32_t t = 0; t < 20000; t += 7) values.push_back(static_cast<float>(t) * tick);
    for (int velocity = 0; velocity < 128; ++velocity) values.push_back(static_cast<float>(velocity) / 116.0f);

    for (float v : values) {
        const std::string mine = Formatted(v);
        const std::string tree = TreeText(v);
        ASSERT_EQ(std::strtof(mine.c_str(), nullptr), v) << mine;
        // Stricter than the float check above: a reader that parses doubles must also get the same
        // number from both texts.
        ASSERT_EQ(std::strtod(mine.c_str(), nullptr), std::strtod(tree.c_str(), nullptr)) << mine << " / " << tree;
        // Large whole numbers keep their exact digits, as to_chars gives them.
        if (std::fabs(v) < 16777216.0f) {
            // Nine digits are enough to tell any two floats apart. Below 2^24 a whole number has
            // at most 8 digits, and its ".0" adds the ninth.
            ASSERT_LE(SignificantDigits(mine), 9) << mine;
        }
        // Where the tree found the shortest digits too, the text is the same.
        if (SignificantDigits(tree) <= 9) {
            ASSERT_EQ(mine, tree);
        }
    }
}

TEST(JsonOut, RepeatedFloatsComeOutTheSame) {
    // Many values through one writer, each twice: the cache must never hand back another float's text.
    std::string text;
    std::vector<float> values;
    // The same 9000 floats come round again and again, so a repeat arrives 9000 values after its
    // last use, with many others written in between.
    for (int i = 0; i < 50000; ++i) values.push_back(static_cast<float>(i % 9000) * 0.0010416667f);
    {
        JsonOut out(text);
        out.Char('[');
        for (size_t i = 0; i < values.size(); ++i) {
            if (i) out.Char(',');
            out.Float(values[i]);
        }
        out.Char(']');
    }
    auto parsed = nlohmann::json::parse(text);
    ASSERT_EQ(parsed.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(parsed[i].get<double>(), JsonFloat(values[i])) << i;
}

TEST(JsonOut, StringsAreEscapedAndRepairedAsTheTreeDid) {
    // Explicit lengths and split literals matter here: the 5 keeps the text after the NUL, and
    // "a\xFF" "b" stops the b from being read as another hex digit.
    const std::string cases[] = {
        "", "Piano", "say \"hi\"", "back\\slash", "tab\tnew\nline\r\b\f", std::string("nul\0x", 5), "\x1f\x7f",
        "h\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xB9", "\xFF", "a\xFF" "b", "\xC0\xAF", "\xED\xA0\x80",
        "\xE2\x82", "\xE2\x82" "A", "\xF4\x90\x80\x80", "\xE0\x80\x80", "\xF0\x9F\x8E", "\xC3", "\x80\x80",
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        // With ensure_ascii false, valid UTF-8 passes through unchanged, and the replace handler
        // puts U+FFFD where bytes are malformed instead of throwing.
        EXPECT_EQ(Escaped(c), nlohmann::json(c).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    // Short strings of the bytes that matter, every which way.
    const unsigned char alphabet[] = {'a', '"', '\\', 0x01, 0x7F, 0x80, 0x9F, 0xA0, 0xBF, 0xC2,
                                      0xC0, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        // Lengths run from 0 to 6, enough for a whole four-byte sequence with stray bytes around
        // it, or one cut off by the end.
        std::string s(rng() % 7, '\0');
        for (auto& ch : s) ch = static_cast<char>(alphabet[rng() % sizeof alphabet]);
        ASSERT_EQ(Escaped(s), nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
            << testing::PrintToString(s);
    }
}

TEST(JsonOut, LongOutputGoesToTheFileInChunks) {
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(file);
    std::string expected;
    {
        JsonOut out(file);
        const std::string big(200000, 'x');  // larger than the buffer
        out.Char('[');
        for (int i = 0; i < 30000; ++i) {
            // The numbers and commas alone come to 168890 bytes, so many small writes are tested
            // before the one big string.
            out.Int(i);
            out.Char(',');
            expected += std::to_string(i) + ",";
        }
        out.String(big);
        out.Char(']');
        // Flushed before ok() is asked, so that a failed write of the last buffered bytes would
        // show too.
        out.Flush();
        EXPECT_TRUE(out.ok());
        expected = "[" + expected + "\"" + big + "\"]";
    }
    std::rewind(file);
    // One byte more than expected, so that a file with extra output at its end fails the
    // comparison instead of being cut to fit.
    std::string back(expected.size() + 1, '\0');
    back.resize(std::fread(back.data(), 1, back.size(), file));
    std::fclose(file);
    EXPECT_EQ(back, expected);
}
