#pragma once
// Registers the interface toolkit's components with member lookup (once):
// graphics, images, texts, canvas groups, rect transforms, selectables.
namespace vk {
void RegisterGuiMembers();
}  // namespace vk
