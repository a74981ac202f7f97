/*
 * Builds JSON text in a buffer and passes bytes on to a string or a file. Int, Float and the
 * escapes in String ask Room for space, write there and then advance used_, while Write is the
 * sink that picks the target. Float keeps a small cache of formatted values in front of
 * FormatJsonFloat, and String repairs broken UTF-8 as it copies.
 */
#include "play/json_out.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

void JsonOut::Write(const char* data, size_t n) {
    if (n == 0) return;
    if (text_) {
        text_->append(data, n);
    } else if (file_ && ok_) {
        // One short write clears ok_, and later data for the file is then dropped, so nothing is
        // appended after a gap.
        ok_ = std::fwrite(data, 1, n, file_) == n;
    }
}

void JsonOut::Int(long long value) {
    char* at = Room(kNumber);
    // The pointer from Room lies inside buf_, so the end of the digits minus the start of the
    // buffer is the new fill.
    used_ = static_cast<size_t>(std::to_chars(at, at + kNumber, value).ptr - buf_);
}

void JsonOut::Float(float value) {
    char* at = Room(kNumber);
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // The top bits of the product pick the slot. Comparing bit patterns, not values, keeps 0.0 and
    // -0.0 apart; a cached length of zero marks an empty slot.
    const size_t slot = (bits * 2654435761u) >> (32 - kCacheBits);
    if (cachedLength_[slot] && cachedBits_[slot] == bits) {
        // Copies the whole slot at a fixed size; the bytes beyond the cached length lie past used_
        // and get overwritten.
        std::memcpy(at, cachedText_[slot], sizeof cachedText_[slot]);
        used_ += cachedLength_[slot];
        return;
    }
    const auto length = static_cast<size_t>(FormatJsonFloat(at, value) - at);
    std::memcpy(cachedText_[slot], at, length);
    cachedLength_[slot] = static_cast<uint8_t>(length);
    cachedBits_[slot] = bits;
    used_ += length;
}

// Writes at out and returns the end, without a terminating zero. JSON has no infinity or NaN, so
// these become null. The sign is taken from the sign bit, which gives -0.0 its minus.
char* FormatJsonFloat(char* out, float value) {
    if (!std::isfinite(value)) {
        std::memcpy(out, "null", 4);
        return out + 4;
    }
    if (std::signbit(value)) {
        *out++ = '-';
        value = -value;
    }
    if (value == 0.0f) {
        std::memcpy(out, "0.0", 3);
        return out + 3;
    }
    // The shortest text that reads back as this float, as to_chars picks it
    // (fixed or scientific, the exact digits on a tie), as digits and where
    // the point goes: value = 0.digits * 10^n.
    char text[48];
    const char* const textEnd = std::to_chars(text, text + sizeof text, value).ptr;
    char digits[48];
    int k = 0, n = 0;
    const char* p = text;
    bool point = false;
    // "1234.5" yields digits 12345 and n = 4; "0.05" yields digit 5 and n = -1.
    for (; p < textEnd && *p != 'e'; ++p) {
        if (*p == '.') {
            point = true;
            continue;
        }
        if (k == 0 && *p == '0') {
            if (point) --n;  // a leading zero after the point
            continue;
        }
        digits[k++] = *p;
        if (!point) ++n;
    }
    if (p < textEnd) {
        ++p;  // 'e'
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        int e = 0;
        for (; p < textEnd; ++p) e = e * 10 + (*p - '0');
        // "1e+20" has n = 1 from its digit and ends at 21, as 0.1 * 10^21.
        n += negative ? -e : e;
    }
    while (k > 1 && digits[k - 1] == '0') --k;

    // Laid out as nlohmann's format_buffer does for a double.
    constexpr int kMinExp = -4, kMaxExp = 15;
    // Whole numbers are padded with zeros and get ".0": 100 is digit 1 with n = 3 and prints as
    // 100.0.
    if (k <= n && n <= kMaxExp) {
        std::memcpy(out, digits, static_cast<size_t>(k));
        std::memset(out + k, '0', static_cast<size_t>(n - k));
        out += n;
        *out++ = '.';
        *out++ = '0';
        return out;
    }
    // The point falls inside the digits: 12345 with n = 4 prints as 1234.5.
    if (0 < n && n <= kMaxExp) {
        std::memcpy(out, digits, static_cast<size_t>(n));
        out[n] = '.';
        std::memcpy(out + n + 1, digits + n, static_cast<size_t>(k - n));
        return out + k + 1;
    }
    // Small fractions get -n zeros after the point: digit 5 with n = -1 prints as 0.05.
    if (kMinExp < n && n <= 0) {
        *out++ = '0';
        *out++ = '.';
        std::memset(out, '0', static_cast<size_t>(-n));
        out += -n;
        std::memcpy(out, digits, static_cast<size_t>(k));
        return out + k;
    }
    *out++ = digits[0];
    if (k > 1) {
        *out++ = '.';
        std::memcpy(out, digits + 1, static_cast<size_t>(k - 1));
        out += k - 1;
    }
    *out++ = 'e';
    // One digit now stands before the point, so the exponent is n - 1. It has at least two digits:
    // 0.00001 has n = -4 and prints as 1e-05.
    int x = n - 1;
    *out++ = x < 0 ? '-' : '+';
    if (x < 0) x = -x;
    if (x >= 100) *out++ = static_cast<char>('0' + x / 100);
    *out++ = static_cast<char>('0' + x / 10 % 10);
    *out++ = static_cast<char>('0' + x % 10);
    return out;
}

void JsonOut::String(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    Char('"');
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b >= 0x20 && b < 0x80 && b != '"' && b != '\\') {
            // A run of plain text at once.
            size_t j = i + 1;
            while (j < n && s[j] >= 0x20 && s[j] < 0x80 && s[j] != '"' && s[j] != '\\') ++j;
            Raw(text.substr(i, j - i));
            i = j;
            continue;
        }
        if (b < 0x80) {
            char* at = Room(6);
            size_t w = 2;
            at[0] = '\\';
            switch (b) {
                case '\b': at[1] = 'b'; break;
                case '\t': at[1] = 't'; break;
                case '\n': at[1] = 'n'; break;
                case '\f': at[1] = 'f'; break;
                case '\r': at[1] = 'r'; break;
                case '"': at[1] = '"'; break;
                case '\\': at[1] = '\\'; break;
                default:
                    std::memcpy(at + 1, "u00", 3);
                    at[4] = kHex[b >> 4];
                    at[5] = kHex[b & 0xF];
                    w = 6;
            }
            used_ += w;
            ++i;
            continue;
        }
        size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0) lo = 0xA0;  // no overlong forms
            if (b == 0xED) hi = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        }
        // Stray continuation bytes and leads that UTF-8 does not allow are replaced one by one.
        if (len == 0) {
            Raw(kReplacement);
            ++i;
            continue;
        }
        // A sequence broken by byte k is replaced as a whole, and byte k is read again.
        size_t k = 1;
        for (; k < len && i + k < n; ++k) {
            const unsigned char c = s[i + k];
            if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) break;
        }
        // For the bytes E2 82 41, k stops at 2: one replacement is written and the 41 is then read
        // as a plain A. A sequence cut off by the end of the text also gives one replacement.
        if (k == len) {
            Raw(text.substr(i, len));
            i += len;
        } else {
            Raw(kReplacement);
            i = i + k >= n ? n : i + k;
        }
    }
    Char('"');
}
