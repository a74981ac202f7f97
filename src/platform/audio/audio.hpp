#pragma once
// Everything of the audio layer.
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_mixer.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/audio/reverb.hpp"
#include "platform/audio/reverb_filter.hpp"
