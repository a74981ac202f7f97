#pragma once
// Small PNG work for the avatar pictures: writing one, and a shape check of uploads.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vk::server {

// RGBA rows, top first, as an uncompressed-deflate PNG.
std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba);
// A square picture made from the name: a mirrored block pattern in a colour of its own.
std::string AvatarPng(std::string_view name, int size);
// Whether bytes start as a PNG of width and height 1..maxSide and end with IEND.
bool LooksLikePng(std::string_view bytes, int maxSide);

}  // namespace vk::server
