/*
 * Hashes passwords and makes session tokens with libsodium, all returned as text. InitSecrets has
 * to succeed before the other functions are used; HashPassword and VerifyPassword share one pool
 * of slots.
 */
#include "server/secrets.hpp"

#include <sodium.h>

#include <semaphore>

#include "server/text.hpp"

namespace vk::server {

namespace {
// Each hash takes 64 MiB for a moment; a burst of logins waits instead of
// taking the machine's memory.
std::counting_semaphore<4> g_hashSlots(4);

// Gives the slot back on each way out, including a failed hash.
struct Slot {
    Slot() { g_hashSlots.acquire(); }
    ~Slot() { g_hashSlots.release(); }
};
}  // namespace

bool InitSecrets() {
    // sodium_init returns 1 when already started, so a repeated call succeeds too.
    return sodium_init() >= 0;
}

std::string HashPassword(std::string_view password) {
    Slot slot;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return out;
}

bool VerifyPassword(const std::string& encodedHash, std::string_view password) {
    // Rejects text that cannot be an encoded hash before waiting for a slot.
    if (encodedHash.empty() || encodedHash.size() >= crypto_pwhash_STRBYTES) return false;
    Slot slot;
    return crypto_pwhash_str_verify(encodedHash.c_str(), password.data(), password.size()) == 0;
}

std::string NewSessionToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return ToHex(bytes, sizeof bytes);
}

// Uses no key or salt, so equal tokens give equal digests and a session can be found by its
// digest.
std::string TokenDigest(std::string_view token) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return ToHex(digest, sizeof digest);
}

}  // namespace vk::server
