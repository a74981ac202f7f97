/*
 * Turns encoded audio bytes into AudioClip objects and loads them from files, directly or on a
 * worker thread. ClipLoad::Start runs LoadClipResource, which resolves a path and calls LoadFile;
 * that reads the bytes and hands them to Decode, which picks DecodeWav or DecodeMp3 from the first
 * twelve bytes. DecodeWav finishes in FromPcm, where the layout is checked and the clip filled. A
 * failure at one step comes back through the others as a null pointer.
 */
#include "platform/audio/audio_clip.hpp"

#include <cstring>
#include <utility>

#include "platform/data/files.hpp"
#include "platform/data/resources.hpp"
#include "platform/engine/log.hpp"

namespace vk {
namespace {

std::string Label(const std::string& name) { return name.empty() ? std::string("<bytes>") : name; }

std::shared_ptr<AudioClip> Fail(const std::string& name, std::string_view why) {
    Log::Error("audio: cannot decode " + Label(name) + ": " + std::string(why));
    return nullptr;
}

// Builds the value byte by byte in little-endian order, so neither alignment nor the host's byte
// order matters: 44 AC 00 00 gives 0xAC44, or 44100.
std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Scales integers by their negative full range, so the lowest value maps to -1 and the highest
// falls just short of 1; 8-bit samples are unsigned with silence at 128. Float samples pass
// unscaled. DecodeWav has already limited bits to 32 or 64 for float and to 8, 16, 24 or 32
// otherwise, which the double and default cases rely on.
float ReadSample(const std::uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        if (bits == 32) {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        double d;
        std::memcpy(&d, p, 8);
        return static_cast<float>(d);
    }
    switch (bits) {
        case 8: return (int(p[0]) - 128) / 128.0f;
        case 16: return static_cast<std::int16_t>(U16(p)) / 32768.0f;
        case 24: {
            // The three bytes go to the top of the word so that the sign bit lands in bit 31 and
            // the right shift spreads it: FF FF FF becomes 0xFFFFFF00, or -256, and then -1.
            std::int32_t v = std::int32_t(std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 24);
            return static_cast<float>(v >> 8) / 8388608.0f;
        }
        default: return static_cast<float>(static_cast<std::int32_t>(U32(p))) / 2147483648.0f;
    }
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::vector<float> interleaved, int channels, int frequency,
                                              std::string name) {
    if (channels <= 0 || frequency <= 0 || interleaved.size() % static_cast<std::size_t>(channels) != 0) {
        Log::Error("audio: bad PCM layout for clip " + Label(name));
        return nullptr;
    }
    // make_shared cannot reach the private constructor.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    // Counted before the move below empties the vector: 8 samples in 2 channels make 4 frames. An
    // empty vector passes the check above and gives a clip of 0 frames.
    clip->frames_ = static_cast<std::int64_t>(interleaved.size() / static_cast<std::size_t>(channels));
    clip->data_ = std::move(interleaved);
    return clip;
}

// Walks the RIFF chunks from offset 12 and keeps the format until a data chunk is met; the first
// data chunk ends the walk with a clip or an error.
std::shared_ptr<AudioClip> AudioClip::DecodeWav(std::span<const std::uint8_t> b, std::string name) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return Fail(name, "not a RIFF/WAVE file");
    bool haveFmt = false;
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    std::size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const std::uint8_t* h = b.data() + pos;
        std::uint64_t size = U32(h + 4);
        std::size_t body = pos + 8;
        std::uint64_t left = b.size() - body;
        if (std::memcmp(h, "fmt ", 4) == 0) {
            if (size < 16 || size > left) return Fail(name, "truncated format chunk");
            const std::uint8_t* f = b.data() + body;
            format = U16(f);
            channels = U16(f + 2);
            rate = U32(f + 4);
            bits = U16(f + 14);
            if (format == kFormatExtensible) {
                if (size < 40) return Fail(name, "truncated extensible format chunk");
                format = U16(f + 24);  // the sub-format GUID starts with the format code
            }
            haveFmt = true;
        } else if (std::memcmp(h, "data", 4) == 0) {
            // The format fields are checked here, where they are used; the bits and channel tests
            // also keep frameBytes from being 0 in the division below.
            if (!haveFmt) return Fail(name, "data before format");
            bool isFloat = format == kFormatFloat;
            if (format != kFormatPcm && !isFloat) return Fail(name, "unsupported sample format " + std::to_string(format));
            bool bitsOk = isFloat ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            if (!bitsOk) return Fail(name, "unsupported sample size " + std::to_string(bits));
            if (channels == 0 || channels > 16) return Fail(name, "bad channel count " + std::to_string(channels));
            if (rate == 0 || rate > 768000) return Fail(name, "bad sample rate " + std::to_string(rate));
            std::size_t frameBytes = std::size_t(channels) * (bits / 8);
            if (size > left) {
                // A cut-off download still plays what arrived.
                Log::Warn("audio: " + Label(name) + " is truncated; decoding the samples present");
                size = left;
            }
            // A partial last frame is dropped: 2 channels of 16 bits make a 4-byte frame, so 1003
            // bytes give 250 frames.
            std::size_t frames = static_cast<std::size_t>(size / frameBytes);
            std::vector<float> out(frames * channels);
            const std::uint8_t* p = b.data() + body;
            for (std::size_t i = 0; i < out.size(); ++i, p += bits / 8) out[i] = ReadSample(p, bits, isFloat);
            return FromPcm(std::move(out), channels, static_cast<int>(rate), std::move(name));
        }
        if (size > left) break;
        // RIFF pads odd chunks to an even length, so a body of 5 bytes is skipped as 6; otherwise
        // the next header would be read one byte off.
        pos = body + static_cast<std::size_t>(size) + (size & 1);
    }
    return Fail(name, haveFmt ? "no data chunk" : "no format chunk");
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const std::uint8_t> bytes, std::string name) {
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WAVE", 4) == 0)
        return DecodeWav(bytes, std::move(name));
    return DecodeMp3(bytes, std::move(name));
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& path) {
    std::string error;
    auto bytes = ReadFileBytes(path, &error);
    if (!bytes) {
        Log::Error("audio: cannot read " + path.string() + ": " + error);
        return nullptr;
    }
    // The clip is named after the file without folder or extension: Piano/60.wav becomes "60".
    return Decode(*bytes, path.stem().string());
}

std::shared_ptr<AudioClip> LoadClipResource(std::string_view path) {
    auto file = ResolveResource(path);
    if (!file) return nullptr;
    auto clip = AudioClip::LoadFile(*file);
    return clip;
}

std::shared_ptr<ClipLoad> ClipLoad::Start(std::string_view path) {
    std::shared_ptr<ClipLoad> load(new ClipLoad());
    // The thread gets a raw pointer: with a shared one it could drop the last reference itself,
    // and the destructor would then try to join its own thread.
    ClipLoad* self = load.get();
    // The thread owns its copy of the path; the object outlives it (the destructor joins).
    load->worker_ = std::thread([self, where = std::string(path)] {
        self->clip_ = LoadClipResource(where);
        // Pairs with the acquire in done(), so a caller that sees true also sees the finished
        // clip_; the store must stay after that write.
        self->done_.store(true, std::memory_order_release);
    });
    return load;
}

// Blocks until the load has finished, as the thread writes to this object's members.
ClipLoad::~ClipLoad() {
    if (worker_.joinable()) worker_.join();
}

}  // namespace vk
