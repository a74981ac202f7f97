/*
 * Turns text into enciphered Base64 and back, with the digest and Base64 helpers this needs.
 * Encrypt runs the cipher and then encodes; Decrypt decodes, checks the length and runs the same
 * cipher routine in the other direction. Failures in either direction come back as an empty
 * optional.
 */
#include "platform/data/cipher.hpp"

#include <openssl/evp.h>

#include <memory>

namespace vk::Cipher {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet: 'A' is 0, 'a' is 26, '0' is 52. Gives -1 for other characters, '='
// included.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// Two-key Triple-DES as the three-key form K1 K2 K1, which every OpenSSL
// provides without the legacy provider.
std::optional<std::string> Run(std::string_view input, std::string_view keyText, bool encrypt) {
    auto md5 = Md5(keyText);
    unsigned char key[24];
    std::copy(md5.begin(), md5.end(), key);
    // The digest fills bytes 0 to 15; its first 8 bytes are repeated as bytes 16 to 23 to form the
    // third key.
    std::copy(md5.begin(), md5.begin() + 8, key + 16);
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_des_ede3_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
    // EVP takes and returns lengths as int, so the input plus its padding has to fit in one.
    if (input.size() > static_cast<std::size_t>(INT32_MAX - 16)) return std::nullopt;
    // Padding adds 1 to 8 bytes: 5 bytes become 8, and 8 become 16. The spare 16 bytes hold that
    // extra block.
    std::string out(input.size() + 16, '\0');
    int n1 = 0, n2 = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &n1, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        return std::nullopt;
    // Writes the padded last block when enciphering. When deciphering it checks and strips the
    // padding, and fails if that is malformed.
    if (EVP_CipherFinal_ex(ctx.get(), o + n1, &n2) != 1) return std::nullopt;
    out.resize(static_cast<std::size_t>(n1 + n2));
    return out;
}
}  // namespace

std::array<std::uint8_t, 16> Md5(std::string_view data) {
    std::array<std::uint8_t, 16> out{};
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &len, EVP_md5(), nullptr);
    return out;
}

std::string Md5Hex(std::string_view data) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string s;
    for (auto b : Md5(data)) {
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    return s;
}

std::string Base64Encode(std::string_view data) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(data[k])); };
    for (; i + 3 <= data.size(); i += 3) {
        std::uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    std::size_t rest = data.size() - i;
    if (rest > 0) {
        // The one or two bytes left over are aligned to the top of the 24 bits. The single byte
        // 0x4D gives sextets 19 and 16, so "TQ==".
        std::uint32_t v = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
    if (clean.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(clean.size() / 4 * 3);
    for (std::size_t i = 0; i < clean.size(); i += 4) {
        bool last = i + 4 == clean.size();
        int pad = 0;
        // Only the last group may be padded, by one '=' or two. An '=' anywhere else reaches
        // Sextet and is refused there.
        if (last) pad = (clean[i + 3] == '=') + (clean[i + 2] == '=' && clean[i + 3] == '=');
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            int s = k < 4 - pad ? Sextet(clean[i + k]) : 0;
            if (s < 0) return std::nullopt;
            v = v << 6 | static_cast<std::uint32_t>(s);
        }
        // A group yields 3 - pad bytes, so "TQ==" gives back the one byte 0x4D.
        out += static_cast<char>(v >> 16);
        if (pad < 2) out += static_cast<char>(v >> 8 & 255);
        if (pad < 1) out += static_cast<char>(v & 255);
    }
    return out;
}

std::optional<std::string> Encrypt(std::string_view text, std::string_view keyText) {
    auto raw = Run(text, keyText, true);
    if (!raw) return std::nullopt;
    return Base64Encode(*raw);
}

std::optional<std::string> Decrypt(std::string_view base64, std::string_view keyText) {
    auto raw = Base64Decode(base64);
    // Enciphered text is never empty, since even empty input is padded to one block of 8 bytes.
    if (!raw || raw->empty() || raw->size() % 8 != 0) return std::nullopt;
    return Run(*raw, keyText, false);
}

// The key text is fixed at compile time through VK_FILE_CIPHER_KEY.
std::string_view FileKey() {
#ifdef VK_FILE_CIPHER_KEY
    return VK_FILE_CIPHER_KEY;
#else
    return {};
#endif
}

}  // namespace vk::Cipher
