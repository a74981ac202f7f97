// MP3 through mpg123's feed interface, straight from memory.
#include <mpg123.h>

#include <mutex>
#include <utility>

#include "platform/audio/audio_clip.hpp"
#include "platform/engine/log.hpp"

namespace vk {
namespace {

// Returns null, so a caller can log and give up in one statement.
std::shared_ptr<AudioClip> Fail(const std::string& name, std::string_view why) {
    Log::Error("audio: cannot decode " + (name.empty() ? std::string("<bytes>") : name) + ": " + std::string(why));
    return nullptr;
}

// Frees the handle on every way out of DecodeMp3, the early error returns included.
struct HandleGuard {
    mpg123_handle* h;
    ~HandleGuard() {
        if (h) {
            mpg123_close(h);
            mpg123_delete(h);
        }
    }
};

}  // namespace

// Feeds the whole input at once, then reads until mpg123 has no more to give. An error after some
// audio was decoded ends the clip there; with nothing decoded the result is null.
std::shared_ptr<AudioClip> AudioClip::DecodeMp3(std::span<const std::uint8_t> bytes, std::string name) {
    static std::once_flag once;
    // mpg123_init runs once per process even when several threads decode at the same time.
    std::call_once(once, [] { mpg123_init(); });
    if (bytes.empty()) return Fail(name, "no data");
    int err = MPG123_OK;
    HandleGuard mh{mpg123_new(nullptr, &err)};
    if (!mh.h) return Fail(name, mpg123_plain_strerror(err));
    mpg123_param(mh.h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Float output at whatever rate the stream has; we resample in the mixer.
    mpg123_format_none(mh.h);
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    // Only float is allowed at each rate, since the loop below reads the buffer as floats.
    for (std::size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh.h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open_feed(mh.h) != MPG123_OK) return Fail(name, mpg123_strerror(mh.h));
    if (mpg123_feed(mh.h, bytes.data(), bytes.size()) != MPG123_OK) return Fail(name, mpg123_strerror(mh.h));

    std::vector<float> pcm;
    long rate = 0;
    int channels = 0;
    unsigned char buf[16384];
    for (;;) {
        std::size_t done = 0;
        int ret = mpg123_read(mh.h, buf, sizeof buf, &done);
        if (ret == MPG123_NEW_FORMAT) {
            long r = 0;
            int ch = 0, enc = 0;
            mpg123_getformat(mh.h, &r, &ch, &enc);
            if (channels != 0 && (r != rate || ch != channels)) {
                // A clip has one layout; keep what came before the change.
                Log::Warn("audio: " + name + " changes format mid-stream; keeping the first part");
                break;
            }
            rate = r;
            channels = ch;
            continue;
        }
        // Comes before the tests of ret because the read that ends the data may still deliver
        // samples. A full buffer holds 4096 floats, or 2048 stereo frames.
        if (done > 0 && channels > 0) {
            const float* f = reinterpret_cast<const float*>(buf);
            pcm.insert(pcm.end(), f, f + done / sizeof(float));
        }
        if (ret == MPG123_OK) continue;
        // All the input was fed above, so a request for more means the end.
        if (ret == MPG123_NEED_MORE || ret == MPG123_DONE) break;
        if (pcm.empty()) return Fail(name, mpg123_strerror(mh.h));
        Log::Warn("audio: " + name + " has a damaged frame; keeping the audio before it");
        break;
    }
    if (channels <= 0 || pcm.empty()) return Fail(name, "no MPEG audio frames");
    // Cuts off an incomplete last frame: 7 samples of a stereo stream become 6.
    pcm.resize(pcm.size() - pcm.size() % static_cast<std::size_t>(channels));
    return FromPcm(std::move(pcm), channels, static_cast<int>(rate), std::move(name));
}

}  // namespace vk
