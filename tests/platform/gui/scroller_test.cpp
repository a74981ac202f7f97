/*
 * Checks a list that keeps views only for the cells in sight and reuses them as it scrolls. The
 * fixture builds the list and a delegate but does not connect them: a test fills in the sizes,
 * calls SetDelegate, then ReloadData. The scroller then asks the delegate for each cell it needs,
 * and the delegate draws the view from the scroller's own stock and marks it with its index. Tests
 * compare the visible indices, these marks and the counts of created and waiting views.
 */
#include "platform/gui/scroller.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "gui_test_util.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/mask.hpp"

namespace {

using guitest::GuiTest;
using vk::Vec2;

int g_enables = 0;

class RowView : public vk::CellView {
  public:
    // Written only by Rows::GetCellView, so comparing it with dataIndex catches a reused view that
    // still holds another row's data.
    int shown = -1;  // the data index it was last filled with
    int refreshes = 0;
    void RefreshCellView() override { ++refreshes; }
    void OnEnable() override { ++g_enables; }
};
// Adds nothing to its base; a type of its own lets a dynamic_cast tell the header from the rows.
class HeaderView : public vk::CellView {};

// The delegate: sizes by index, rows filled with their index.
class Rows : public vk::Component, public vk::IScrollerDelegate {
  public:
    // One entry per cell, so its length is also the cell count. After changing it, call ReloadData
    // to bring the list in line.
    std::vector<float> sizes;
    vk::CellView* rowPrefab = nullptr;
    // While null, index 0 is an ordinary row.
    vk::CellView* headerPrefab = nullptr;
    int asked = 0;
    int GetNumberOfCells(vk::Scroller&) override { return static_cast<int>(sizes.size()); }
    float GetCellViewSize(vk::Scroller&, int i) override { return sizes[i]; }
    // The scroller may hand back a view that showed another row, so the index is written on every
    // call, not just for new views. The cast relies on rowPrefab coming from a template that
    // carries a RowView.
    vk::CellView* GetCellView(vk::Scroller& s, int i, int) override {
        ++asked;
        if (i == 0 && headerPrefab) return s.GetCellView(headerPrefab);
        auto* v = static_cast<RowView*>(s.GetCellView(rowPrefab));
        if (v) v->shown = i;
        return v;
    }
};

class ScrollerTest : public GuiTest {
  protected:
    // Runs once, before the first test of the suite; the constructor then instantiates both
    // templates by name for every test.
    static void SetUpTestSuite() {
        vk::SceneManager::RegisterTemplate("Test/Row", [](vk::GameObject& root) {
            vk::RectTransform::Ensure(&root);
            root.AddComponent<RowView>();
        });
        vk::SceneManager::RegisterTemplate("Test/Header", [](vk::GameObject& root) {
            vk::RectTransform::Ensure(&root);
            root.AddComponent<HeaderView>();
        });
    }
    ScrollerTest() {
        g_enables = 0;
        // Templates kept switched off, as a scene holds its cell prefabs.
        auto* row = vk::Instantiate("Test/Row");
        row->SetActive(false);
        rowPrefab = row->GetComponent<RowView>();
        auto* header = vk::Instantiate("Test/Header");
        header->SetActive(false);
        headerPrefab = header->GetComponent<HeaderView>();

        auto* view = Rect("list", nullptr, {.size = {1080, 1000}});
        With<vk::RectMask>(view);
        auto* content = Rect("content", view->gameObject(), {{0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 0}});
        auto* sr = With<vk::ScrollRect>(view);
        sr->content = content;
        sr->horizontal = false;
        scroller = With<vk::Scroller>(view);
        rows = With<Rows>(view);
        rows->rowPrefab = rowPrefab;
        Frame();
    }
    // Keeps the order of activeCellViews, so comparing with Range checks the ascending order as
    // well as the set of cells.
    std::vector<int> Visible() const {
        std::vector<int> out;
        for (auto* v : scroller->activeCellViews()) out.push_back(v->dataIndex);
        return out;
    }
    // Both ends are included; a greater than b gives an empty list.
    static std::vector<int> Range(int a, int b) {
        std::vector<int> r;
        for (int i = a; i <= b; ++i) r.push_back(i);
        return r;
    }
    vk::Scroller* scroller = nullptr;
    Rows* rows = nullptr;
    RowView* rowPrefab = nullptr;
    HeaderView* headerPrefab = nullptr;
};

TEST_F(ScrollerTest, WithoutADelegateTheListIsEmpty) {
    scroller->ReloadData(0);
    EXPECT_EQ(scroller->NumberOfCells(), 0);
    EXPECT_TRUE(scroller->activeCellViews().empty());
    EXPECT_EQ(scroller->ContentSize(), 0);

    // A delegate that goes away leaves an empty list at the next reload, not a dangling call.
    rows->sizes.assign(5, 100);
    scroller->SetDelegate(rows);
    scroller->ReloadData(0);
    EXPECT_EQ(scroller->NumberOfCells(), 5);
    // The fixture's rows pointer dangles from here on, so the rest of the test reads only the
    // scroller.
    vk::DestroyImmediate(rows);
    scroller->ReloadData(0);
    EXPECT_EQ(scroller->Delegate(), nullptr);
    EXPECT_EQ(scroller->NumberOfCells(), 0);
    EXPECT_TRUE(scroller->activeCellViews().empty());
}

TEST_F(ScrollerTest, CellSizesPlaceCellsAndSetTheContentLength) {
    rows->sizes = {570, 240, 240, 240};  // a header and three rows
    rows->headerPrefab = headerPrefab;
    scroller->SetDelegate(rows);
    scroller->ReloadData(0);
    ASSERT_EQ(scroller->NumberOfCells(), 4);
    EXPECT_EQ(scroller->ContentSize(), 1290);
    // An offset is the sum of the sizes before it: 570 + 240 = 810 for the third cell.
    struct Want {
        float offset, size;
    } want[] = {{0, 570}, {570, 240}, {810, 240}, {1050, 240}};
    // The view's top is at y 1460 on the window.
    auto views = scroller->activeCellViews();
    ASSERT_EQ(views.size(), 3u);  // the last starts at 1050, below the 1000-high view
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scroller->CellOffset(i), want[i].offset);
        vk::Rect b = vk::RectTransform::Of(views[i]->gameObject())->WorldBounds();
        // World y grows upwards, so offsets are taken off the top edge: the second cell's top is
        // at 1460 - 570 = 890.
        EXPECT_NEAR(b.yMax(), 1460 - want[i].offset, 0.01f) << i;
        EXPECT_NEAR(b.height, want[i].size, 0.01f) << i;
        EXPECT_NEAR(b.width, 1080, 0.01f) << i;
    }
    EXPECT_NE(dynamic_cast<HeaderView*>(views[0]), nullptr);
    EXPECT_NE(dynamic_cast<RowView*>(views[1]), nullptr);
}

TEST_F(ScrollerTest, ScrollingReusesViewsOfTheSameTemplate) {
    rows->sizes.assign(20, 100);
    scroller->SetDelegate(rows);
    scroller->ReloadData(0);
    // Row 10 starts at 1000, exactly on the view's lower edge, and does not count as visible.
    EXPECT_EQ(Visible(), Range(0, 9));
    EXPECT_EQ(scroller->createdCount(), 10);

    scroller->SetScrollPosition(550);  // rows 5 (half) to 15 (half)
    EXPECT_EQ(Visible(), Range(5, 15));
    EXPECT_EQ(scroller->createdCount(), 11);  // five came back as rows 10 to 14
    for (auto* v : scroller->activeCellViews()) EXPECT_EQ(static_cast<RowView*>(v)->shown, v->dataIndex);

    // The last step is 27 * 37 = 999, not 1000, so one pixel of row 9 is still in view and all
    // eleven views are in use.
    for (float p = 0; p <= 1000; p += 37) scroller->SetScrollPosition(p);
    EXPECT_EQ(Visible(), Range(9, 19));
    EXPECT_EQ(scroller->createdCount(), 11);
    EXPECT_EQ(scroller->recycledCount(), 0);
    // Views out of sight are switched off, so they stop listening.
    int active = 0;
    for (auto& ch : scroller->gameObject()->FindChild("content")->children())
        active += ch->activeSelf() ? 1 : 0;
    EXPECT_EQ(active, 11);
}

TEST_F(ScrollerTest, ARowDestroyedInViewLeavesTheActiveViewsAndIsMadeAgain) {
    rows->sizes.assign(20, 100);
    scroller->SetDelegate(rows);
    scroller->ReloadData(0);
    ASSERT_EQ(Visible(), Range(0, 9));
    vk::DestroyImmediate(scroller->activeCellViews()[3]->gameObject());
    std::vector<int> left = Range(0, 9);
    left.erase(left.begin() + 3);
    EXPECT_EQ(Visible(), left);  // read without touching the dead row
    Frame();
    // The view now covers 50 to 1050, which brings in row 10 and also has to fill the gap left by
    // row 3.
    scroller->SetScrollPosition(50);
    EXPECT_EQ(Visible(), Range(0, 10));
    for (auto* v : scroller->activeCellViews()) EXPECT_EQ(static_cast<RowView*>(v)->shown, v->dataIndex);
}

TEST_F(ScrollerTest, DraggingTheAreaBringsNewCellsIntoView) {
    rows->sizes.assign(50, 100);
    scroller->SetDelegate(rows);
    scroller->ReloadData(0);
    auto* area = scroller->gameObject()->GetComponent<vk::ScrollRect>();
    vk::PointerEventData e;
    e.position = {540, 1400};
    area->OnBeginDrag(e);
    e.position = {540, 1400 - 420};
    area->OnDrag(e);
    Frame();
    // The drag goes to the scroll area alone; after a frame the scroller has to have followed it.
    // Showing 420 to 1420 takes rows 4 to 14.
    EXPECT_NEAR(scroller->ScrollPosition(), 420, 0.01f);
    EXPECT_EQ(Visible(), Range(4, 14));
}

TEST_F(ScrollerTest, RefreshCallsTheHookOfVisibleCellsOnly) {
    rows->sizes.assign(30, 100);
    scroller->SetDelegate(rows);
    scroller->ReloadData(0);
    scroller->SetScrollPosition(550);   // eleven views in use
    scroller->SetScrollPosition(1500);  // ten again: one waits switched off
    // Loading and scrolling have already asked for cells, so only the difference from here counts.
    int asked = rows->asked;
    scroller->RefreshActiveCellViews();
    EXPECT_EQ(rows->asked, asked);  // no refill from the delegate
    auto content = scroller->gameObject()->FindChild("content");
    int refreshed = 0, hidden = 0;
    for (auto& ch : content->children()) {
        // The header prefab is not set in this test, so every child of the content carries a
        // RowView.
        auto* v = ch->GetComponent<RowView>();
        if (ch->activeSelf()) {
            EXPECT_EQ(v->refreshes, 1) << v->dataIndex;
            ++refreshed;
        } else {
            EXPECT_EQ(v->refreshes, 0);
            ++hidden;
        }
    }
    EXPECT_EQ(refreshed, 10);
    EXPECT_GT(hidden, 0);
}

TEST_F(ScrollerTest, ReloadAtAPositionScrollsToThatShare) {
    struct Case {
        float factor, position;
        int first;
    } cases[] = {{0, 0, 0}, {0.5f, 1000, 10}, {1, 2000, 20}, {3, 2000, 20}, {-1, 0, 0}};
    rows->sizes.assign(30, 100);
    scroller->SetDelegate(rows);
    // The factor is a share of the scrollable length, 30 * 100 - 1000 = 2000, and is held within 0
    // to 1: 0.5 gives 1000 and row 10, while 3 ends at 2000 like 1.
    for (auto& c : cases) {
        scroller->ReloadData(c.factor);
        EXPECT_NEAR(scroller->ScrollPosition(), c.position, 0.01f) << c.factor;
        // Stops the test here, since front() on an empty list is undefined.
        ASSERT_FALSE(scroller->activeCellViews().empty());
        EXPECT_EQ(scroller->activeCellViews().front()->dataIndex, c.first) << c.factor;
    }
    // A shorter list than the view cannot scroll: the top it is.
    rows->sizes.assign(3, 100);
    scroller->ReloadData(1);
    EXPECT_EQ(scroller->ScrollPosition(), 0);
    EXPECT_EQ(Visible(), Range(0, 2));
}

TEST_F(ScrollerTest, ATallerViewShowsMoreCellsWithoutAReload) {
    rows->sizes.assign(30, 100);
    scroller->SetDelegate(rows);
    scroller->ReloadData(0);
    EXPECT_EQ(Visible(), Range(0, 9));
    vk::RectTransform::Of(scroller->gameObject())->SetSizeDelta({1080, 1500});
    // No reload follows the resize: within one frame the list has to notice the new height and add
    // rows 10 to 14.
    Frame();
    EXPECT_EQ(Visible(), Range(0, 14));
}

TEST_F(ScrollerTest, ReloadRefillsEveryVisibleCell) {
    rows->sizes.assign(12, 100);
    scroller->SetDelegate(rows);
    scroller->ReloadData(0);
    int created = scroller->createdCount();
    // Set to zero so that only the second reload is counted.
    rows->asked = 0;
    rows->sizes.assign(4, 100);  // the data shrank
    scroller->ReloadData(0);
    EXPECT_EQ(rows->asked, 4);
    EXPECT_EQ(Visible(), Range(0, 3));
    EXPECT_EQ(scroller->createdCount(), created);  // reused, not remade
    // The first load filled the view with ten rows; four are used again and six wait for later
    // use.
    EXPECT_EQ(scroller->recycledCount(), created - 4);
}

}  // namespace

namespace {

TEST_F(ScrollerTest, HorizontalListRunsFromTheLeft) {
    // The list's direction and the area's axes are separate settings, so both are switched, and
    // before the reload that lays out the cells.
    scroller->scrollDirection = vk::Scroller::Direction::Horizontal;
    auto* area = scroller->gameObject()->GetComponent<vk::ScrollRect>();
    area->horizontal = true;
    area->vertical = false;
    rows->sizes.assign(10, 300);
    scroller->SetDelegate(rows);
    scroller->ReloadData(0);
    EXPECT_EQ(Visible(), Range(0, 3));  // 1080 wide: the fourth is cut
    scroller->SetScrollPosition(650);
    // The view covers 650 to 1730: cell 2 ends at 900 and cell 5 starts at 1500, so both are
    // partly in sight.
    EXPECT_EQ(Visible(), Range(2, 5));
    // Cell 2 starts 600 in, so 50 left of the view's left edge (x 0).
    vk::Rect b = vk::RectTransform::Of(scroller->activeCellViews()[0]->gameObject())->WorldBounds();
    EXPECT_NEAR(b.x, -50, 0.01f);
    EXPECT_NEAR(b.width, 300, 0.01f);
    // The content was built with no height, so 1000 shows that the cells take the view's full
    // height.
    EXPECT_NEAR(b.height, 1000, 0.01f);
}

}  // namespace
