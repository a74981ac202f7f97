/*
 * Makes camera and sprite renderer fields reachable by string name, through member pointers or,
 * for size, a getter and setter.
 */
#include "platform/render/render_members.hpp"

#include "platform/data/members.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite.hpp"

namespace vk {

void RegisterRenderMembers() {
    static bool done = false;
    if (done) return;
    // Set before the registrations below, so a repeated or nested call returns at once.
    done = true;
    Members::Register<Camera>("Camera")
        .Base<Component>()
        .Property("orthographicSize", &Camera::orthographicSize)
        .Property("depth", &Camera::depth)
        .Property("backgroundColor", &Camera::backgroundColor);
    // The size goes through size() and SetSize() instead of a member pointer, so its type, Vec2,
    // is spelled out: lambdas give none to deduce.
    Members::Register<SpriteRenderer>("SpriteRenderer")
        .Base<Component>()
        .Property("sprite", &SpriteRenderer::sprite)
        .Property("color", &SpriteRenderer::color)
        .Property("sortingOrder", &SpriteRenderer::sortingOrder)
        .Property("flipX", &SpriteRenderer::flipX)
        .Property("flipY", &SpriteRenderer::flipY)
        .Property<Vec2>("size", [](const SpriteRenderer& s) { return s.size(); },
                        [](SpriteRenderer& s, const Vec2& v) { s.SetSize(v); });
}

}  // namespace vk
