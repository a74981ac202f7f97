#pragma once
// Scripted input for headless runs (--input FILE): pointer and back-key
// events at given frames, pushed as SDL events at the start of their frame
// so they take the same path as a player's (the Input phase reads them in
// that frame). Points are on the 1080 x 1920 reference canvas, origin top
// left, and are mapped the way the interface canvas is fitted to the window.
//
// One event per line; '#' starts a comment; frames count from 0:
//   <frame> press   <x> <y>     pointer down (the left mouse button)
//   <frame> release <x> <y>     pointer up
//   <frame> move    <x> <y>     pointer moves (held or not)
//   <frame> tap     <x> <y>     down and up in the same frame
//   <frame> back                the back key
//   <frame> shot    <file>      save what is on screen (the last frame drawn) as a PNG
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/math.hpp"

namespace vk::InputScript {

enum class Action { Press, Release, Move, Tap, Back, Shot };

struct Step {
    long frame = 0;
    Action action = Action::Tap;
    Vec2 point;        // reference canvas
    std::string file;  // Shot: where the picture goes
};

// The steps of a script, sorted by frame (ties keep their order); nothing
// and a reason naming the line when a line does not read.
std::optional<std::vector<Step>> Parse(const std::string& text, std::string& error);
std::optional<std::vector<Step>> Load(const std::string& path, std::string& error);

// A reference-canvas point in window coordinates, for a window of that size
// drawn at screen pixels (they differ on scaled displays).
Vec2 ToWindow(Vec2 reference, Vec2 window, Vec2 screen);

// Adds an Input-phase system that replays the steps; install it before
// Input::Install so its events are read in the same frame. Shot steps go to
// shoot (none given: they are skipped). Returns the system id.
int Install(Engine& engine, std::vector<Step> steps, std::function<void(const std::string&)> shoot = {});

}  // namespace vk::InputScript
