#pragma once
// A recycling list on a scroll area: only the cells in view exist as
// objects; a cell that leaves the view is switched off and handed out again
// for the next cell made from the same template.
//
// The delegate says how many cells there are, how long each is along the
// scroll axis, and fills a view for a data index (taking one from
// GetCellView). Scroll position: 0 = top (or left), in interface units.
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/gui/layout.hpp"
#include "platform/gui/scroll_rect.hpp"

namespace vk {

class Scroller;

// One cell's view; game rows derive from it.
class CellView : public Component {
  public:
    int dataIndex = -1;
    int cellIndex = -1;
    // Asked to re-read its data (a profile change, say) without a reload.
    virtual void RefreshCellView() {}
};

struct IScrollerDelegate {
    virtual ~IScrollerDelegate() = default;
    virtual int GetNumberOfCells(Scroller& scroller) = 0;
    virtual float GetCellViewSize(Scroller& scroller, int dataIndex) = 0;
    // cellIndex: the cell's place in the list; without looping the same as dataIndex.
    virtual CellView* GetCellView(Scroller& scroller, int dataIndex, int cellIndex) = 0;
};

class Scroller : public Component {
  public:
    enum class Direction { Vertical, Horizontal };
    // The scroll area; the one on this object when unset.
    Ref<ScrollRect> scrollRect;
    Direction scrollDirection = Direction::Vertical;
    float spacing = 0;
    Padding padding;

    // A delegate that is a component is forgotten when it is destroyed.
    void SetDelegate(IScrollerDelegate* d);
    IScrollerDelegate* Delegate() const;

    // Rebuilds every cell from the delegate and scrolls to a share of the
    // scrollable length (0 = top, 1 = end). With no delegate the list is empty.
    void ReloadData(float scrollPositionFactor = 0);
    // Calls RefreshCellView on every cell in view.
    void RefreshActiveCellViews();
    // A view of the prefab's template: a switched-off one if there is one, else a new copy.
    CellView* GetCellView(const CellView* prefab);

    int NumberOfCells() const { return static_cast<int>(sizes_.size()); }
    float CellSize(int dataIndex) const;
    // Distance of a cell's leading edge from the content's start.
    float CellOffset(int dataIndex) const;
    float ScrollPosition() const;
    void SetScrollPosition(float p);
    // Content length minus the view's, never below 0.
    float ScrollSize() const;
    // Length of the content along the scroll axis.
    float ContentSize() const { return total_; }
    // Cells in view, by data index.
    const std::vector<CellView*>& activeCellViews() const;
    // Switched-off views waiting for reuse.
    int recycledCount() const;
    // Views made so far (a reuse does not count).
    int createdCount() const { return created_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // Places and shows the cells for the current scroll position.
    void RefreshVisible();

  private:
    ScrollRect* area() const;
    RectTransform* contentRect() const;
    float ViewSize() const;
    void Recycle(CellView* v);
    void RecycleAll();
    void Place(CellView* v, int index);

    IScrollerDelegate* delegate_ = nullptr;
    std::shared_ptr<Life> delegateLife_;
    bool delegateIsObject_ = false;
    std::vector<float> sizes_;
    std::vector<float> offsets_;
    float total_ = 0;
    int first_ = 0;  // data index of activeViews_[0]
    mutable std::vector<CellView*> activeViews_;
    std::vector<Ref<CellView>> activeRefs_;
    std::vector<Ref<CellView>> keep_;
    std::map<std::string, std::vector<Ref<CellView>>> recycled_;
    int created_ = 0;
    float lastPosition_ = -1;
    float lastView_ = -1;
    ListenerToken scrollToken_ = 0;
    bool reloading_ = false;
};

}  // namespace vk
