#pragma once
// Registers the camera and the sprite renderer with member lookup (once).
namespace vk {
void RegisterRenderMembers();
}  // namespace vk
