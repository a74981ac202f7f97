/*
 * Forwards each time query and setter to the current engine, so callers need no engine pointer.
 * With no engine running, queries return fixed defaults and setters do nothing, so a value set
 * before an engine exists is dropped.
 */
#include "platform/engine/time.hpp"

#include "platform/engine/engine.hpp"

namespace vk {

float Time::deltaTime() { return Engine::Current() ? Engine::Current()->deltaTime() : 0.f; }
float Time::unscaledDeltaTime() { return Engine::Current() ? Engine::Current()->unscaledDeltaTime() : 0.f; }
float Time::smoothDeltaTime() { return Engine::Current() ? Engine::Current()->smoothDeltaTime() : 0.f; }
// The fallback is 1, not 0, so code that multiplies by the scale still works without an engine.
float Time::timeScale() { return Engine::Current() ? Engine::Current()->timeScale() : 1.f; }
void Time::SetTimeScale(float scale) {
    if (Engine::Current()) Engine::Current()->SetTimeScale(scale);
}
double Time::time() { return Engine::Current() ? Engine::Current()->time() : 0.0; }
double Time::unscaledTime() { return Engine::Current() ? Engine::Current()->unscaledTime() : 0.0; }
double Time::realtimeSinceStartup() {
    return Engine::Current() ? Engine::Current()->realtimeSinceStartup() : 0.0;
}
long Time::frameCount() { return Engine::Current() ? Engine::Current()->frameCount() : 0; }
int Time::targetFrameRate() { return Engine::Current() ? Engine::Current()->targetFrameRate() : -1; }
void Time::SetTargetFrameRate(int fps) {
    if (Engine::Current()) Engine::Current()->SetTargetFrameRate(fps);
}

}  // namespace vk
