/*
 * Writes and checks PNG data by hand, without an image or compression library. AvatarPng hashes a
 * name into a colour and a block pattern, paints the pixels and hands them to EncodePng, which
 * wraps them in stored zlib blocks and PNG chunks. LooksLikePng goes the other way but reads only
 * the frame of an upload: signature, header and closing chunk. Nothing here keeps state between
 * calls except the CRC table, which is built once.
 */
#include "server/png.hpp"

#include <array>
#include <cstring>

namespace vk::server {

namespace {
const char kSignature[] = "\x89PNG\r\n\x1a\n";

// Passing an earlier result as crc continues that checksum, since the inversion on entry undoes
// the one on return.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

// PNG integers are big-endian, and so is the checksum that closes a zlib stream.
void Put32(std::string& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xff);
}

// The caller makes sure that at + 4 lies within b. The cast to an unsigned byte keeps values above
// 127 from sign-extending over the higher bits.
std::uint32_t Get32(std::string_view b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// The length counts the data alone, while the CRC covers the four type letters as well.
void Chunk(std::string& out, const char* type, const std::string& data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    Put32(out, Crc32(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
}

// Iterates as unsigned char so that non-ASCII names hash alike whether or not char is signed.
std::uint32_t Fnv1a(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}
}  // namespace

// rgba must hold at least width * height * 4 bytes; the rows are copied without a check.
std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::string raw;
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // no filter
        raw.append(reinterpret_cast<const char*>(rgba.data()) + static_cast<std::size_t>(y) * stride, stride);
    }
    // zlib stream of stored blocks
    std::string z = "\x78\x01";
    // Adler-32 of the unsplit rows, filter bytes included and block headers left out.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block holds at most 65535 bytes: a last-block flag, the length low byte first, its
    // complement, then the data. A 128 by 128 picture has 128 * 513 = 65664 raw bytes, so it takes
    // blocks of 65535 and 129. The at == 0 case still writes one final block for empty input.
    for (std::size_t at = 0; at < raw.size() || at == 0;) {
        std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        bool last = at + n >= raw.size();
        z += static_cast<char>(last ? 1 : 0);
        z += static_cast<char>(n & 0xff);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xff);
        z += static_cast<char>((~n >> 8) & 0xff);
        z.append(raw, at, n);
        at += n;
        if (last) break;
    }
    Put32(z, (b << 16) | a);

    std::string out(kSignature, 8);
    std::string ihdr;
    Put32(ihdr, static_cast<std::uint32_t>(width));
    Put32(ihdr, static_cast<std::uint32_t>(height));
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", "");
    return out;
}

std::string AvatarPng(std::string_view name, int size) {
    std::uint32_t h = Fnv1a(name);
    // A saturated colour from the name's hash, the pattern from its other bits.
    float hue = static_cast<float>(h % 360) / 60.0f;
    // Whole part picks one of six colour orders, the fraction blends inside it. A remainder of 90
    // gives hue 1.5, sector 1 and f 0.5, hence {145, 220, 70}.
    int sector = static_cast<int>(hue);
    float f = hue - static_cast<float>(sector);
    auto level = [](float v) { return static_cast<std::uint8_t>(70 + v * 150); };
    std::uint8_t lo = level(0), hi = level(1), up = level(f), down = level(1 - f);
    std::uint8_t rgb[6][3] = {{hi, up, lo},   {down, hi, lo}, {lo, hi, up},
                              {lo, down, hi}, {up, lo, hi},   {hi, lo, down}};
    const std::uint8_t* fg = rgb[sector % 6];
    const std::uint8_t bg[3] = {238, 238, 242};
    std::uint32_t bits = h >> 9 ^ Fnv1a(std::string(name) + "#");
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Scales pixels to a 5 by 5 grid. Columns 3 and 4 reuse 1 and 0, so cy * 3 + col runs
            // from 0 to 14 and 15 bits decide the pattern.
            int cx = x * 5 / size, cy = y * 5 / size;
            int col = cx < 3 ? cx : 4 - cx;  // mirrored left to right
            bool on = (bits >> (cy * 3 + col)) & 1;
            const std::uint8_t* c = on ? fg : bg;
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                   static_cast<std::size_t>(x)) *
                                  4];
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    }
    return EncodePng(size, size, px);
}

bool LooksLikePng(std::string_view bytes, int maxSide) {
    // The smallest length is signature 8, IHDR chunk 25 and IEND chunk 12; it keeps the fixed
    // offsets below in bounds.
    if (bytes.size() < 8 + 25 + 12 || std::memcmp(bytes.data(), kSignature, 8) != 0) return false;
    if (Get32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") return false;
    // The 17 bytes are the type and 13 data bytes; their CRC follows at 29.
    std::uint32_t crc = Crc32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 12, 17);
    if (Get32(bytes, 29) != crc) return false;
    std::uint32_t w = Get32(bytes, 16), h = Get32(bytes, 20);
    if (w == 0 || h == 0 || w > static_cast<std::uint32_t>(maxSide) ||
        h > static_cast<std::uint32_t>(maxSide))
        return false;
    // The last eight bytes of a PNG are the IEND type and its CRC; only the type is compared.
    return bytes.substr(bytes.size() - 8, 4) == "IEND";
}

}  // namespace vk::server
