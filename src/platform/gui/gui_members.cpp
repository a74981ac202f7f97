/*
 * Makes fields and accessors of the interface components reachable by string name. Each
 * registration names its base type, so shared entries such as color are listed once on the base
 * and not repeated below it. Plain fields are bound by member pointer, while values kept behind
 * accessors go through a getter and setter pair.
 */
#include "platform/gui/gui_members.hpp"

#include "platform/data/members.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/rect_transform.hpp"
#include "platform/gui/text.hpp"
#include "platform/render/render_members.hpp"

namespace vk {

void RegisterGuiMembers() {
    // The first call does the work and later ones return at once, so callers need not know whether
    // another has already registered.
    static bool done = false;
    if (done) return;
    done = true;
    // Runs before the registrations below, which include members holding a sprite and a texture.
    RegisterRenderMembers();
    Members::Register<Graphic>("Graphic")
        .Base<Component>()
        .Property("color", &Graphic::color)
        .Property("raycastTarget", &Graphic::raycastTarget);
    // fillAmount goes through its setter because the field is private and must stay within 0 to 1:
    // writing 1.5 by name stores 1.
    Members::Register<Image>("Image")
        .Base<Graphic>()
        .Property("sprite", &Image::sprite)
        .Property("type", &Image::type)
        .Property("fillMethod", &Image::fillMethod)
        .Property("fillOrigin", &Image::fillOrigin)
        .Property("fillClockwise", &Image::fillClockwise)
        .Property("preserveAspect", &Image::preserveAspect)
        .Property<float>("fillAmount", [](const Image& i) { return i.fillAmount(); },
                         [](Image& i, const float& f) { i.SetFillAmount(f); });
    // uvRect is in fractions of the picture with y up, so {0, 0.5, 1, 0.5} shows the upper half.
    Members::Register<RawImage>("RawImage")
        .Base<Graphic>()
        .Property("texture", &RawImage::texture)
        .Property("uvRect", &RawImage::uvRect);
    Members::Register<Text>("Text")
        .Base<Graphic>()
        .Property("text", &Text::text)
        .Property("fontSize", &Text::fontSize)
        .Property("fontStyle", &Text::fontStyle)
        .Property("alignment", &Text::alignment)
        .Property("supportRichText", &Text::supportRichText)
        .Property("lineSpacing", &Text::lineSpacing);
    Members::Register<RichText>("RichText").Base<Text>();
    // DrawTree reads alpha and ignoreParentGroups anew on each walk, so a value written by name
    // shows at the next draw.
    Members::Register<CanvasGroup>("CanvasGroup")
        .Base<Component>()
        .Property("alpha", &CanvasGroup::alpha)
        .Property("interactable", &CanvasGroup::interactable)
        .Property("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Property("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    // Writes use the same setters as the layout code. On a child arranged by a layout group, a
    // written anchor, or a position or size along the arranged axis, lasts only until that group's
    // next Arrange.
    Members::Register<RectTransform>("RectTransform")
        .Base<Component>()
        .Property<Vec2>("anchoredPosition", [](const RectTransform& r) { return r.anchoredPosition(); },
                        [](RectTransform& r, const Vec2& v) { r.SetAnchoredPosition(v); })
        .Property<Vec2>("sizeDelta", [](const RectTransform& r) { return r.sizeDelta(); },
                        [](RectTransform& r, const Vec2& v) { r.SetSizeDelta(v); })
        .Property<Vec2>("anchorMin", [](const RectTransform& r) { return r.anchorMin(); },
                        [](RectTransform& r, const Vec2& v) { r.SetAnchorMin(v); })
        .Property<Vec2>("anchorMax", [](const RectTransform& r) { return r.anchorMax(); },
                        [](RectTransform& r, const Vec2& v) { r.SetAnchorMax(v); })
        .Property<Vec2>("pivot", [](const RectTransform& r) { return r.pivot(); },
                        [](RectTransform& r, const Vec2& v) { r.SetPivot(v); })
        .Property<Vec3>("localPosition", [](const RectTransform& r) { return r.localPosition(); },
                        [](RectTransform& r, const Vec3& v) { r.SetLocalPosition(v); })
        .Property<Vec3>("localScale", [](const RectTransform& r) { return r.localScale(); },
                        [](RectTransform& r, const Vec3& v) { r.SetLocalScale(v); });
    // Button and Toggle add no names of their own; interactable reaches them through this base.
    Members::Register<Selectable>("Selectable").Base<Component>().Property("interactable", &Selectable::interactable);
    Members::Register<Button>("Button").Base<Selectable>();
    Members::Register<Toggle>("Toggle").Base<Selectable>();
}

}  // namespace vk
