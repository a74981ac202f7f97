// The pitch correction on the audio thread: a new pitch (each time a song's
// loop speeds up) neither allocates nor loses the tone.
#include "platform/audio/pitch_shift.hpp"

#include "audio_test_util.hpp"
#include "bench/support/alloc_counter.hpp"
#include "platform/audio/mixer_core.hpp"

namespace {

TEST(PitchShiftTest, ANewPitchAllocatesNothingAndMovesTheTone) {
    vk::PitchShift shift;
    std::vector<float> in = audiotest::Sine(vk::kMixRate, 440, vk::kMixRate, 2);
    std::vector<float> block(vk::kMixBlock * 2), out;
    out.reserve(in.size());
    // Each step a pitch the stretcher has not had before, as a play's speed-ups are.
    for (float pitch : {0.9f, 0.8f, 0.7f, 0.6f, 0.75f, 1.25f}) {
        SCOPED_TRACE(pitch);
        out.clear();
        long before = vkbench::ThreadAllocations();
        shift.SetPitch(pitch);
        for (std::size_t at = 0; at + block.size() <= in.size(); at += block.size()) {
            std::copy(in.begin() + static_cast<long>(at), in.begin() + static_cast<long>(at + block.size()),
                      block.begin());
            shift.Process(block.data(), vk::kMixBlock);
            out.insert(out.end(), block.begin(), block.end());
        }
        long allocations = vkbench::ThreadAllocations() - before;
        if (vkbench::kCounting) {
            EXPECT_EQ(allocations, 0);
        }
        // Past the change's start-up: the tone moved by the pitch, without a gap.
        auto tail = audiotest::Left(out, out.size() / 4);
        EXPECT_NEAR(audiotest::MeasureHz(tail), 440 * pitch, 440 * pitch * 0.03);
        int run = 0, longest = 0;
        for (float x : tail) longest = std::max(longest, run = std::abs(x) < 1e-3f ? run + 1 : 0);
        EXPECT_LE(longest, 4);
    }
}

}  // namespace
