#pragma once
// Pixel reading for render tests.
#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <ostream>

namespace rendertest {

struct Px {
    int r, g, b, a;
    bool operator==(const Px&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Px& p) {
    return o << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

// The pixel at (x, y) of an RGBA32 surface.
inline Px At(SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
    Uint32 v = 0;
    std::memcpy(&v, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    Uint8 r, g, b, a;
    SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

// Channels within tol of each other.
inline bool Near(Px p, Px q, int tol = 3) {
    auto d = [tol](int x, int y) { return x - y <= tol && y - x <= tol; };
    return d(p.r, q.r) && d(p.g, q.g) && d(p.b, q.b) && d(p.a, q.a);
}

}  // namespace rendertest
