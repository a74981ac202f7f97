/*
 * Checks where rectangles and layout groups put things, by comparing world bounds in y-up window
 * pixels with figures worked out by hand. The first set of tests covers anchors, pivots, scaling,
 * window sizes and reparenting; the second covers groups, size fitters and their nesting. A test
 * builds its tree with the fixture's helpers, changes a property, runs Layout where the result
 * depends on a pass, and then reads bounds or asks for a hit. Hit tests take y-down points, so
 * y-up places go through Screen first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gui_test_util.hpp"
#include "platform/gui/layout.hpp"

namespace {

using guitest::GuiTest;
using guitest::RectDesc;
using vk::Vec2;
using vk::Vec3;

// The tolerance of a hundredth of a pixel absorbs float rounding. The label matters in the loops,
// where the failing source line is the same for each case.
void ExpectRect(vk::Rect got, vk::Rect want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.width, want.width, 0.01f) << what;
    EXPECT_NEAR(got.height, want.height, 0.01f) << what;
}

class RectTransformTest : public GuiTest {};

TEST_F(RectTransformTest, AnchorsPivotAndOffsetsPlaceTheRectangle) {
    struct Case {
        const char* name;
        RectDesc desc;
        vk::Rect world;  // y-up window pixels; canvas 1080x1920 at scale 1
        // Relative to the pivot. For "top strip" the anchors span 1080 by 0, so the size is
        // 1080x300; the pivot sits at (540, 1920 - 100), which puts the bottom at 1820 - 300 =
        // 1520 and the local corner at (-540, -300). For the off-centre pivot the width is 1080 -
        // 100 = 980, the pivot's x is 0.25 * 1080 + 5 = 275, and the left edge is 275 - 0.25 * 980
        // = 30.
        vk::Rect local;
    } cases[] = {
        {"centre",
         {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}},
         {490, 910, 100, 100},
         {-50, -50, 100, 100}},
        {"top-left", {{0, 1}, {0, 1}, {0, 1}, {10, -20}, {200, 50}}, {10, 1850, 200, 50}, {0, -50, 200, 50}},
        {"stretch with margins",
         {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -40}},
         {20, 20, 1040, 1880},
         {-520, -940, 1040, 1880}},
        {"top strip",
         {{0, 1}, {1, 1}, {.5f, 1}, {0, -100}, {0, 300}},
         {0, 1520, 1080, 300},
         {-540, -300, 1080, 300}},
        {"bottom-right",
         {{1, 0}, {1, 0}, {1, 0}, {-30, 40}, {100, 60}},
         {950, 40, 100, 60},
         {-100, 0, 100, 60}},
        {"stretch, off-centre pivot",
         {{0, 0}, {1, 0}, {.25f, 0}, {5, 0}, {-100, 80}},
         {30, 0, 980, 80},
         {-245, 0, 980, 80}},
    };
    for (auto& c : cases) {
        auto* rt = Rect(c.name, nullptr, c.desc);
        ExpectRect(rt->WorldBounds(), c.world, c.name);
        ExpectRect(rt->rect(), c.local, c.name);
        // Compared exactly, without a tolerance: the position must read back as it was set,
        // however the anchors stretch the rectangle.
        EXPECT_EQ(rt->anchoredPosition(), c.desc.pos) << c.name;
    }
}

TEST_F(RectTransformTest, NestedRectanglesFollowTheirParent) {
    auto* panel = Rect("panel", nullptr, {{0, 0}, {0, 0}, {0, 0}, {100, 200}, {400, 300}});
    // The panel spans 100 to 500 across and 200 to 500 up, so the child's top-right corner is at
    // (490, 490) and its lower left at (440, 440).
    auto* child = Rect("child", panel->gameObject(), {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50}});
    ExpectRect(child->WorldBounds(), {440, 440, 50, 50}, "in the panel's top-right corner");
    // The panel's pivot is its lower-left corner, so it grows up and to the right: its far corner
    // goes from (500, 500) to (700, 700), and the child follows by 200 on both axes.
    panel->SetSizeDelta({600, 500});
    ExpectRect(child->WorldBounds(), {640, 640, 50, 50}, "the corner moved with the panel's size");
    EXPECT_EQ(child->anchoredPosition(), (Vec2{-10, -10}));
    // The pivot at (100, 200) stays put and distances from it double: the child's corner was 540
    // right and 440 up, and is now at 100 + 1080 and 200 + 880.
    panel->SetLocalScale({2, 2, 1});
    ExpectRect(child->WorldBounds(), {1180, 1080, 100, 100}, "scaled around the panel's pivot");
}

TEST_F(RectTransformTest, WindowResizeKeepsAnchoredPositions) {
    auto* top = Rect("top", nullptr, {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -50}, {200, 100}});
    Layout();
    // The pivot is on the top edge, so yMax is the anchor plus the offset: 1920 - 50. In the
    // taller window it becomes 2400 - 50.
    EXPECT_NEAR(top->WorldBounds().yMax(), 1870, 0.01f);
    vk::Canvas::SetScreenSize({1080, 2400});  // a taller phone: the header stays at the top
    Layout();
    EXPECT_NEAR(canvas->scaleFactor(), 1, 1e-6f);
    EXPECT_NEAR(top->WorldBounds().yMax(), 2350, 0.01f);
    EXPECT_EQ(top->anchoredPosition(), (Vec2{0, -50}));
}

TEST_F(RectTransformTest, CanvasScalesTheReferenceResolutionIntoTheWindow) {
    struct Case {
        Vec2 screen;
        // In these cases the smaller of width / 1080 and height / 1920. For 1000x1000 that is
        // 0.926 against 0.521, so the height decides, and the canvas measures 1000 / 0.521 = 1920
        // units both ways.
        float scale;
        Vec2 canvasSize;
    } cases[] = {
        {{540, 960}, 0.5f, {1080, 1920}},
        {{1080, 1920}, 1, {1080, 1920}},
        {{1080, 2340}, 1, {1080, 2340}},              // taller than 9:16: more height
        {{1000, 1000}, 1000.f / 1920, {1920, 1920}},  // wider: all of the height still shows
    };
    for (auto& c : cases) {
        vk::Canvas::SetScreenSize(c.screen);
        Layout();
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f);
        Vec2 size = canvas->rectTransform()->size();
        EXPECT_NEAR(size.x, c.canvasSize.x, 0.05f);
        EXPECT_NEAR(size.y, c.canvasSize.y, 0.05f);
        // The canvas always covers the window exactly.
        ExpectRect(canvas->rectTransform()->WorldBounds(), {0, 0, c.screen.x, c.screen.y}, "canvas");
    }
}

TEST_F(RectTransformTest, AFittedCanvasKeepsToThePortraitAreaAndTakesNoTouchBesideIt) {
    // Width over height. For 960x540 the area is 540 * 0.5625 = 303.75, or 304 whole pixels, wide
    // and starts at (960 - 304) / 2 = 328. For 400x1100 it is 400 / 0.5625 = 711 high.
    canvas->fitAspect = 1080.f / 1920.f;
    auto* panel = Rect("panel", nullptr, {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}});
    // The image gives the stretched panel something to hit over the whole canvas, so a null result
    // beside the area comes from the canvas bounds and not from an empty scene.
    With<vk::Image>(panel);
    struct Case {
        Vec2 screen;
        vk::Rect area;  // y-up window pixels
    } cases[] = {
        {{1080, 1920}, {0, 0, 1080, 1920}},
        {{960, 540}, {328, 0, 304, 540}},   // pillar-boxed
        {{400, 1100}, {0, 195, 400, 711}},  // letterboxed: 194 pixels above, 195 below
    };
    for (auto& c : cases) {
        vk::Canvas::SetScreenSize(c.screen);
        Layout();
        // The reference resolution, whole, at the area's scale.
        EXPECT_NEAR(canvas->scaleFactor(), c.area.height / 1920, 1e-3f);
        ExpectRect(canvas->rectTransform()->WorldBounds(), c.area, "canvas");
        ExpectRect(panel->WorldBounds(), c.area, "panel");
        Vec2 inside = Screen(c.area.center());
        EXPECT_EQ(vk::GuiLayer::HitTest(inside), panel->gameObject());
        // Half of area.x is the middle of the left strip, 164 for the pillar-boxed window. Where
        // there is no strip there is nothing to probe.
        if (c.area.x > 0) {
            EXPECT_EQ(vk::GuiLayer::HitTest({c.area.x / 2, inside.y}), nullptr);
        }
        // area.y is the height of the strip below, but HitTest counts down from the top, so this
        // probes the strip above: 97.5 lies within its 194 pixels.
        if (c.area.y > 0) {
            EXPECT_EQ(vk::GuiLayer::HitTest({inside.x, c.area.y / 2}), nullptr);
        }
    }
}

// With the game's pillar box set, a whole-window canvas keeps to the centred
// portrait area of a landscape window only; portrait windows, taller ones
// too, are its whole.
TEST_F(RectTransformTest, ThePillarBoxFitsWholeWindowCanvasesOfLandscapeWindowsOnly) {
    // Set on the class and not on this canvas, whose own fitAspect the test leaves alone.
    vk::Canvas::SetPillarBoxAspect(1080.f / 1920.f);
    auto* panel = Rect("panel", nullptr, {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}});
    With<vk::Image>(panel);
    struct Case {
        Vec2 screen;
        vk::Rect area;  // y-up window pixels
        bool fitted;
    } cases[] = {
        {{960, 540}, {328, 0, 304, 540}, true},
        {{540, 960}, {0, 0, 540, 960}, false},
        {{1080, 2340}, {0, 0, 1080, 2340}, false},  // taller than the canvas: the list grows
    };
    for (auto& c : cases) {
        vk::Canvas::SetScreenSize(c.screen);
        Layout();
        EXPECT_EQ(canvas->fitted(), c.fitted);
        ExpectRect(canvas->rectTransform()->WorldBounds(), c.area, "canvas");
        ExpectRect(panel->WorldBounds(), c.area, "panel");
        Vec2 inside = Screen(c.area.center());
        EXPECT_EQ(vk::GuiLayer::HitTest(inside), panel->gameObject());
        if (c.area.x > 0) {
            EXPECT_EQ(vk::GuiLayer::HitTest({c.area.x / 2, inside.y}), nullptr);
        }
    }
    // Zero turns the fitting off, and the landscape window that was boxed before is now covered
    // whole. The checks above are EXPECTs, which do not leave the test, so the shared setting is
    // reset even when one of them fails.
    vk::Canvas::SetPillarBoxAspect(0);
    vk::Canvas::SetScreenSize({960, 540});
    Layout();
    EXPECT_FALSE(canvas->fitted());
    ExpectRect(canvas->rectTransform()->WorldBounds(), {0, 0, 960, 540}, "canvas");
}

TEST_F(RectTransformTest, ChangingAnchorsOrPivotKeepsTheAnchoredPosition) {
    auto* rt = Rect("r", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, 40}, {100, 100}});
    // The pivot's place, (540 + 30, 960 + 40), holds still and the rectangle moves: its lower-left
    // corner now lies where its centre was.
    rt->SetPivot({0, 0});
    EXPECT_EQ(rt->anchoredPosition(), (Vec2{30, 40}));
    ExpectRect(rt->WorldBounds(), {570, 1000, 100, 100}, "pivot at the corner");
    // Here the reference point moves from the window's centre to its corner, so the same offset
    // (30, 40) becomes the world position itself.
    rt->SetAnchors({0, 0}, {0, 0});
    ExpectRect(rt->WorldBounds(), {30, 40, 100, 100}, "anchored to the bottom-left");
}

TEST_F(RectTransformTest, DirectLocalPositionWritesShowInTheAnchoredPosition) {
    // Tweens move the local position; the layout must not undo them.
    auto* rt = Rect("r", nullptr, {{0, 1}, {0, 1}, {0, 1}, {0, 0}, {100, 100}});
    Vec3 lp = rt->localPosition();
    // The anchored position starts at zero, so the amounts added here are exactly what it must
    // report afterwards. Layout runs in between to show that the pass does not put the old place
    // back.
    rt->SetLocalPosition({lp.x + 25, lp.y - 1000, lp.z});
    Layout();
    EXPECT_EQ(rt->anchoredPosition(), (Vec2{25, -1000}));
    EXPECT_NEAR(rt->localPosition().x, lp.x + 25, 1e-4f);
}

TEST_F(RectTransformTest, ReparentingKeepsTheWorldPlaceOrTheAnchoredPosition) {
    auto* left = Rect("left", nullptr, {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {300, 300}});
    auto* right = Rect("right", nullptr, {{1, 1}, {1, 1}, {1, 1}, {-50, -50}, {400, 400}});
    auto* item = Rect("item", left->gameObject(), {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, 20}, {50, 50}});
    vk::Rect before = item->WorldBounds();
    // With true the world place is kept and the anchored position gives way. The item's centre is
    // (260, 270) and the right panel's is (830, 1670), so the offset becomes (-570, -1400).
    item->gameObject()->SetParent(right->gameObject(), true);
    Layout();
    ExpectRect(item->WorldBounds(), before, "world place kept");
    Vec2 kept = item->anchoredPosition();
    // With false it is the other way round: the offset is kept and the item jumps.
    item->gameObject()->SetParent(left->gameObject(), false);
    Layout();
    EXPECT_EQ(item->anchoredPosition(), kept);
    // Around the left panel's centre (250, 250) now.
    ExpectRect(item->WorldBounds(), {250 + kept.x - 25, 250 + kept.y - 25, 50, 50}, "anchored position kept");
}

TEST_F(RectTransformTest, FlatZScaleStillLaysOutAndTakesHits) {
    auto* rt = Rect("disc", nullptr, {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 200}});
    With<guitest::HitBox>(rt);
    // Scaled by two around the centre, the disc spans 340 to 740 across and 760 to 1160 up.
    rt->SetLocalScale({2, 2, 0});
    Layout();
    ExpectRect(rt->WorldBounds(), {340, 760, 400, 400}, "z does not flatten a 2D rectangle");
    // This point is outside the unscaled disc, which ends at x 640 and y 1060, so a hit shows that
    // the x and y scale count although z is 0.
    EXPECT_EQ(vk::GuiLayer::HitTest(Screen({700, 1100})), rt->gameObject());
    // The way back divides the offset from the pivot, (200, 200), by the scale and gives the local
    // corner (100, 100).
    Vec2 back = rt->WorldToLocal({740, 1160});
    EXPECT_NEAR(back.x, 100, 1e-3f);
    EXPECT_NEAR(back.y, 100, 1e-3f);
}

TEST_F(RectTransformTest, ZeroXYScaleTakesNoHitsAndStaysFinite) {
    auto* rt = Rect("popup", nullptr, {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 200}});
    auto* child = Rect("label", rt->gameObject(), {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}});
    With<guitest::HitBox>(rt);
    rt->SetLocalScale({0, 0, 0});  // a popup scaled in from nothing
    Layout();
    EXPECT_EQ(vk::GuiLayer::HitTest(Screen({540, 960})), nullptr);
    // The label inherits a scale of 0, which has no inverse. The test asks only for finite
    // numbers, not for a particular point.
    Vec2 p = child->WorldToLocal({540, 960});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

// ---------------------------------------------------------------- layout groups

class LayoutGroupTest : public GuiTest {};

TEST_F(LayoutGroupTest, VerticalGroupStacksChildrenFromTheTop) {
    auto* list = Rect("list", nullptr, {{0, 1}, {0, 1}, {0, 1}, {0, 0}, {300, 1000}});
    auto* g = With<vk::VerticalLayoutGroup>(list);
    // Left, right, top, bottom: the checks below use 30 at the top, 20 at the right and 40 at the
    // bottom.
    g->padding = {10, 20, 30, 40};
    g->spacing = 5;
    g->childForceExpandHeight = false;
    g->childForceExpandWidth = false;
    g->childAlignment = vk::TextAnchor::UpperRight;
    vk::RectTransform* kids[3];
    float heights[3] = {100, 50, 80};
    for (int i = 0; i < 3; ++i) kids[i] = Rect("kid", list->gameObject(), {.size = {100, heights[i]}});
    Layout();
    // Top of the list is y 1920; children right-aligned inside the padding.
    float top = 1920 - 30;
    for (int i = 0; i < 3; ++i) {
        vk::Rect b = kids[i]->WorldBounds();
        EXPECT_NEAR(b.yMax(), top, 0.01f) << i;
        EXPECT_NEAR(b.height, heights[i], 0.01f) << i;
        EXPECT_NEAR(b.xMax(), 300 - 20, 0.01f) << i;
        // A child's top lies one height and one gap below the last: 1890, then 1785, then 1730.
        top -= heights[i] + 5;
    }
    EXPECT_NEAR(g->TotalSize(vk::Axis::Vertical, true), 30 + 100 + 5 + 50 + 5 + 80 + 40, 0.01f);
}

TEST_F(LayoutGroupTest, ControlledSizesShareTheSpareRoomAndSkipInactiveChildren) {
    auto* bar = Rect("bar", nullptr, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {1000, 100}});
    auto* g = With<vk::HorizontalLayoutGroup>(bar);
    g->childControlWidth = true;
    g->childControlHeight = true;
    g->spacing = 10;
    auto* a = Rect("a", bar->gameObject());
    auto* b = Rect("b", bar->gameObject());
    auto* hidden = Rect("hidden", bar->gameObject());
    auto* c = Rect("c", bar->gameObject());
    // An inactive child must take neither width nor a gap. A third gap would move c from 220 to
    // 230 and leave it 770 instead of 780.
    hidden->gameObject()->SetActive(false);
    auto* le = With<vk::LayoutElement>(b);
    le->preferredWidth = 200;
    le->flexibleWidth = 0;
    g->childForceExpandWidth = false;
    With<vk::LayoutElement>(c)->flexibleWidth = 1;
    Layout();
    // The group controls widths, so the 100 that Rect gave is overridden. Nothing on a states a
    // preferred or flexible width, so it shrinks to 0, yet it still counts as a child: b starts
    // after one gap, at 10.
    EXPECT_NEAR(a->WorldBounds().width, 0, 0.01f);
    EXPECT_NEAR(b->WorldBounds().x, 10, 0.01f);
    EXPECT_NEAR(b->WorldBounds().width, 200, 0.01f);
    // c takes all that is left: 1000 - 200 - 2 gaps.
    EXPECT_NEAR(c->WorldBounds().x, 220, 0.01f);
    EXPECT_NEAR(c->WorldBounds().width, 780, 0.01f);
    EXPECT_NEAR(c->WorldBounds().height, 100, 0.01f);
}

TEST_F(LayoutGroupTest, SizeFitterGrowsContentToItsChildren) {
    auto* content = Rect("content", nullptr, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0}});
    auto* g = With<vk::VerticalLayoutGroup>(content);
    g->childForceExpandHeight = false;
    g->spacing = 10;
    g->padding.top = 20;
    auto* f = With<vk::ContentSizeFitter>(content);
    // Only the vertical axis is fitted, so the height follows the rows: 20 + 960 + 30 = 1010.
    f->verticalFit = vk::ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 4; ++i) Rect("row", content->gameObject(), {.size = {100, 240}});
    Layout();
    EXPECT_NEAR(content->size().y, 20 + 4 * 240 + 3 * 10, 0.01f);
    EXPECT_NEAR(content->size().x, 1080, 0.01f);  // the width stays with the anchors
    // Hiding a row takes away its height and one gap, 250 in all, which leaves 760.
    content->gameObject()->GetChild(0)->SetActive(false);
    Layout();
    EXPECT_NEAR(content->size().y, 20 + 3 * 240 + 2 * 10, 0.01f);
}

TEST_F(LayoutGroupTest, NestedGroupsReportTheirOwnSize) {
    auto* outer = Rect("outer", nullptr, {{0, 1}, {0, 1}, {0, 1}, {0, 0}, {500, 0}});
    auto* og = With<vk::VerticalLayoutGroup>(outer);
    og->childControlHeight = true;
    og->childForceExpandHeight = false;
    // The sizes travel upwards: the row reports its taller icon plus padding, 90 + 5 + 5 = 100,
    // the outer group takes that as its preferred height, and the fitter grows the outer rectangle
    // from 0 to it.
    With<vk::ContentSizeFitter>(outer)->verticalFit = vk::ContentSizeFitter::FitMode::PreferredSize;
    auto* row = Rect("row", outer->gameObject());
    auto* rg = With<vk::HorizontalLayoutGroup>(row);
    rg->padding = {0, 0, 5, 5};
    Rect("icon", row->gameObject(), {.size = {60, 90}});
    Rect("icon2", row->gameObject(), {.size = {60, 70}});
    Layout();
    EXPECT_NEAR(row->size().y, 100, 0.01f);
    EXPECT_NEAR(outer->size().y, 100, 0.01f);
}

}  // namespace
