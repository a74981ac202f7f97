#pragma once
// The "Result" screen.
namespace scenes {
void RegisterResult();
}  // namespace scenes
