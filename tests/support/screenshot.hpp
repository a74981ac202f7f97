#pragma once
// Off-screen frames for screen tests: render, keep the PNG under
// test_artifacts beside the test executable, and read pixels back.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/renderer.hpp"

namespace vktest {

inline std::filesystem::path ArtifactDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    auto dir = (ec ? std::filesystem::current_path() : exe.parent_path()) / "test_artifacts";
    std::filesystem::create_directories(dir, ec);
    return dir;
}

// The renderer's last frame, saved as name (a .png under test_artifacts).
class Shot {
  public:
    Shot(vk::Renderer& renderer, const std::string& name) {
        renderer.SavePNG((ArtifactDir() / name).string());
        surface_ = renderer.ReadPixels();
    }
    ~Shot() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;

    bool ok() const { return surface_ != nullptr; }
    unsigned Pixel(int x, int y) const {
        const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
        Uint32 v = 0;
        std::memcpy(&v, row + x * surface_->format->BytesPerPixel, surface_->format->BytesPerPixel);
        Uint8 r, g, b, a;
        SDL_GetRGBA(v, surface_->format, &r, &g, &b, &a);
        return (unsigned(r) << 16) | (unsigned(g) << 8) | b;
    }
    static bool Near(unsigned a, unsigned b, int tolerance = 10) {
        for (int shift : {16, 8, 0})
            if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tolerance) return false;
        return true;
    }
    bool At(int x, int y, unsigned rgb, int tolerance = 10) const { return Near(Pixel(x, y), rgb, tolerance); }
    // Pixels of that colour in [x0, x1) x [y0, y1).
    int Count(int x0, int y0, int x1, int y1, unsigned rgb, int tolerance = 10) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Near(Pixel(x, y), rgb, tolerance);
        return n;
    }

  private:
    SDL_Surface* surface_ = nullptr;
};

}  // namespace vktest
