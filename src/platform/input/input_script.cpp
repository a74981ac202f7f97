/*
 * Turns a text script into timed pointer and key input. Parse builds a list of steps in frame
 * order, and the system added by Install walks that list once, handing each due step to Replay, or
 * to the callback when it is a shot. Replay maps the point with ToWindow, then pushes SDL events
 * if SDL video is up and injects the action directly if it is not. The walk relies on the list
 * being sorted, which Parse ensures; Install does not sort it again.
 */
#include "platform/input/input_script.hpp"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "platform/data/files.hpp"
#include "platform/engine/log.hpp"
#include "platform/input/input.hpp"
#include "platform/render/display.hpp"

namespace vk::InputScript {
namespace {

// Parse checks points against these bounds and ToWindow scales by them. The error text in Parse
// spells the numbers out, so it has to change with them.
constexpr float kReferenceWidth = 1080, kReferenceHeight = 1920;

std::optional<Action> ActionOf(const std::string& word) {
    if (word == "press") return Action::Press;
    if (word == "release") return Action::Release;
    if (word == "move") return Action::Move;
    if (word == "tap") return Action::Tap;
    if (word == "back") return Action::Back;
    if (word == "shot") return Action::Shot;
    return std::nullopt;
}

// Null when no id from 1 to 15 names a window; the events then carry window id 0 and Replay scales
// by the display size.
SDL_Window* AnyWindow() {
    // Window ids start at 1; the app has one window at most.
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

void PushMouse(Uint32 type, SDL_Window* window, Vec2 at) {
    SDL_Event e{};
    const Uint32 windowId = window ? SDL_GetWindowID(window) : 0;
    // Adding a half before the cast rounds to the nearest pixel: 270.6 becomes 271, where the cast
    // alone gives 270.
    const int x = static_cast<int>(at.x + 0.5f), y = static_cast<int>(at.y + 0.5f);
    if (type == SDL_MOUSEMOTION) {
        e.motion.type = type;
        e.motion.windowID = windowId;
        // Mouse 0 rather than SDL_TOUCH_MOUSEID, which would mark the event as one SDL made from a
        // touch.
        e.motion.which = 0;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.type = type;
        e.button.windowID = windowId;
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    // SDL copies the event into its queue, so the local may go out of scope.
    SDL_PushEvent(&e);
}

void PushBackKey(SDL_Window* window) {
    // Down and up are queued together, so one step is a complete key press and leaves no key held.
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.key.type = type;
        e.key.windowID = window ? SDL_GetWindowID(window) : 0;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        e.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&e);
    }
}

// Without SDL video there is no event queue: the same events go in through injection.
void Inject(const Step& s, Vec2 screen) {
    switch (s.action) {
        case Action::Press: Input::InjectDown(screen); break;
        case Action::Release: Input::InjectUp(screen); break;
        case Action::Move: Input::InjectMove(screen); break;
        case Action::Tap: Input::InjectTap(screen); break;
        case Action::Back: Input::InjectBackKey(); break;
        case Action::Shot: break;
    }
}

// Back and shot steps carry no point; theirs is mapped too, but the result goes unused.
void Replay(const Step& s) {
    const Vec2 screen{static_cast<float>(Display::width()), static_cast<float>(Display::height())};
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // Injection takes screen pixels, so the screen size stands in for the window size and the
        // last scaling in ToWindow cancels out.
        Inject(s, ToWindow(s.point, screen, screen));
        return;
    }
    SDL_Window* window = AnyWindow();
    Vec2 size = screen;
    if (window) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        // SDL mouse events use window coordinates, which can differ from drawn pixels. A missing
        // window or a zero size keeps the display size.
        if (w > 0 && h > 0) size = {static_cast<float>(w), static_cast<float>(h)};
    }
    const Vec2 at = ToWindow(s.point, size, screen);
    switch (s.action) {
        case Action::Back: PushBackKey(window); break;
        case Action::Shot: break;
        case Action::Move: PushMouse(SDL_MOUSEMOTION, window, at); break;
        case Action::Press:
            // The motion comes first so that the pointer is already at the point when the button
            // changes, as with a real mouse.
            PushMouse(SDL_MOUSEMOTION, window, at);
            PushMouse(SDL_MOUSEBUTTONDOWN, window, at);
            break;
        case Action::Release:
            PushMouse(SDL_MOUSEMOTION, window, at);
            PushMouse(SDL_MOUSEBUTTONUP, window, at);
            break;
        case Action::Tap:
            PushMouse(SDL_MOUSEMOTION, window, at);
            PushMouse(SDL_MOUSEBUTTONDOWN, window, at);
            PushMouse(SDL_MOUSEBUTTONUP, window, at);
            break;
    }
}

}  // namespace

std::optional<std::vector<Step>> Parse(const std::string& text, std::string& error) {
    std::vector<Step> steps;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // The cut happens before the line is split, so a shot's file name cannot contain '#'.
        // Lines left blank are skipped but still counted, which keeps the numbers in errors true
        // to the file.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string frameText, word;
        if (!(words >> frameText)) continue;
        auto fail = [&](const std::string& why) {
            error = "input script line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        Step s;
        std::size_t used = 0;
        try {
            s.frame = std::stol(frameText, &used);
        } catch (...) {
            // stol throws on text that is no number or is out of range. Zero never equals the
            // length of a word that was read, so the check below rejects it, as it does "12x",
            // where only 2 of 3 characters are used.
            used = 0;
        }
        if (used != frameText.size() || s.frame < 0) return fail("a frame number of 0 or more comes first");
        if (!(words >> word)) return fail("an action follows the frame");
        auto action = ActionOf(word);
        if (!action) return fail("unknown action '" + word + "'");
        s.action = *action;
        if (s.action == Action::Shot) {
            if (!(words >> s.file)) return fail("a file name follows 'shot'");
        } else if (s.action != Action::Back) {
            double x = 0, y = 0;
            if (!(words >> x >> y)) return fail("x and y follow '" + word + "'");
            // The edges are inclusive: 0 and 1080 both pass for x.
            if (x < 0 || y < 0 || x > kReferenceWidth || y > kReferenceHeight)
                return fail("the point lies outside the 1080 x 1920 canvas");
            s.point = {static_cast<float>(x), static_cast<float>(y)};
        }
        std::string extra;
        // This also refuses a file name with a space in it, since only its first word was read.
        if (words >> extra) return fail("unexpected '" + extra + "'");
        steps.push_back(s);
    }
    // Stability matters: a press and a release written for the same frame must replay in that
    // order.
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.frame < b.frame; });
    return steps;
}

std::optional<std::vector<Step>> Load(const std::string& path, std::string& error) {
    std::string why;
    auto text = ReadFileText(path, &why);
    if (!text) {
        error = "cannot read the input script " + path + ": " + why;
        return std::nullopt;
    }
    // Errors from here name the line but not the path.
    return Parse(*text, error);
}

Vec2 ToWindow(Vec2 reference, Vec2 window, Vec2 screen) {
    // The canvas keeps the whole reference visible, centred (see Canvas::scaleFactor).
    float s = std::min(screen.x / kReferenceWidth, screen.y / kReferenceHeight);
    if (s <= 0) s = 1;
    Vec2 pixels{screen.x / 2 + (reference.x - kReferenceWidth / 2) * s,
                screen.y / 2 + (reference.y - kReferenceHeight / 2) * s};
    // Without a screen size there is nothing to divide by, so the unscaled point is returned.
    if (screen.x <= 0 || screen.y <= 0) return pixels;
    return {pixels.x * window.x / screen.x, pixels.y * window.y / screen.y};
}

int Install(Engine& engine, std::vector<Step> steps, std::function<void(const std::string&)> shoot) {
    // The lambda is not mutable and std::function may copy it; shared pointers let it advance the
    // position and keep any copies in step.
    auto state = std::make_shared<std::pair<std::vector<Step>, std::size_t>>(std::move(steps), 0);
    auto frame = std::make_shared<long>(0);
    return engine.AddSystem(Phase::Input, [state, frame, shoot = std::move(shoot)] {
        auto& [list, next] = *state;
        // Several steps can be due in one frame, and all of them run before the count moves on.
        // Frame 0 is the first run of this system, not necessarily the engine's first frame.
        while (next < list.size() && list[next].frame <= *frame) {
            const Step& s = list[next++];
            if (s.action != Action::Shot)
                Replay(s);
            else if (shoot)
                shoot(s.file);
        }
        ++*frame;
    });
}

}  // namespace vk::InputScript
