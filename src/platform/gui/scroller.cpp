/*
 * Shows a long list with only the cell objects that the view needs. ReloadData turns the
 * delegate's count and lengths into offsets, and RefreshVisible finds the index range in view,
 * keeps the views still inside it, pools the others and asks the delegate for the missing ones.
 * The delegate can take those from GetCellView, which prefers the pool to a new copy. Scroll
 * events, a changed view size and SetScrollPosition all lead to RefreshVisible. Slot k of
 * activeRefs_ belongs to index first_ + k and is empty if no view was supplied.
 */
#include "platform/gui/scroller.hpp"

#include <algorithm>

#include "platform/engine/log.hpp"
#include "platform/engine/scene.hpp"

namespace vk {

// A delegate that is also an Object is tracked through its shared life record. Any other delegate
// must outlive its use here or be replaced by the caller. Setting one does not reload the list.
void Scroller::SetDelegate(IScrollerDelegate* d) {
    delegate_ = d;
    auto* obj = dynamic_cast<Object*>(d);
    delegateIsObject_ = obj != nullptr;
    delegateLife_ = obj ? obj->life() : nullptr;
}

IScrollerDelegate* Scroller::Delegate() const {
    if (delegateIsObject_ && !(delegateLife_ && delegateLife_->alive)) return nullptr;
    return delegate_;
}

ScrollRect* Scroller::area() const {
    if (ScrollRect* s = scrollRect.get()) return s;
    return gameObject() ? gameObject()->GetComponent<ScrollRect>() : nullptr;
}

RectTransform* Scroller::contentRect() const {
    ScrollRect* s = area();
    return s ? s->content.get() : nullptr;
}

float Scroller::ViewSize() const {
    ScrollRect* s = area();
    RectTransform* v = s ? s->viewRect() : nullptr;
    if (!v) return 0;
    Vec2 sz = v->size();
    return scrollDirection == Direction::Vertical ? sz.y : sz.x;
}

float Scroller::CellSize(int i) const {
    return i >= 0 && i < NumberOfCells() ? sizes_[i] : 0;
}
float Scroller::CellOffset(int i) const {
    return i >= 0 && i < NumberOfCells() ? offsets_[i] : 0;
}
float Scroller::ScrollSize() const {
    return std::max(0.f, total_ - ViewSize());
}

float Scroller::ScrollPosition() const {
    RectTransform* c = contentRect();
    if (!c) return 0;
    Vec2 p = c->anchoredPosition();
    // Scrolling on moves the content up in y-up space, but to the left on the horizontal axis,
    // hence the sign.
    return scrollDirection == Direction::Vertical ? p.y : -p.x;
}

// The position is not clamped. Cells are refreshed at once, without waiting for the scroll area's
// event.
void Scroller::SetScrollPosition(float p) {
    RectTransform* c = contentRect();
    if (!c) return;
    Vec2 a = c->anchoredPosition();
    if (scrollDirection == Direction::Vertical)
        a.y = p;
    else
        a.x = -p;
    c->SetAnchoredPosition(a);
    RefreshVisible();
}

const std::vector<CellView*>& Scroller::activeCellViews() const {
    // Read through the handles each time: a row destroyed since the last refresh drops out instead of dangling.
    activeViews_.clear();
    for (auto& r : activeRefs_)
        if (CellView* v = r.get()) activeViews_.push_back(v);
    // The next call refills this same buffer. Empty slots are skipped, so use a view's dataIndex
    // rather than its place here.
    return activeViews_;
}

int Scroller::recycledCount() const {
    int n = 0;
    for (auto& [k, v] : recycled_)
        for (auto& r : v) n += r ? 1 : 0;
    return n;
}

void Scroller::Awake() {
    RectTransform::Ensure(gameObject());
}

void Scroller::OnEnable() {
    if (ScrollRect* s = area())
        scrollToken_ = s->onValueChanged.Join(this, [this](Vec2) { RefreshVisible(); });
}

void Scroller::OnDisable() {
    if (ScrollRect* s = area()) s->onValueChanged.Leave(scrollToken_);
    scrollToken_ = 0;
}

void Scroller::LateUpdate() {
    // A new size of the view (a window resize, a layout) shows a different range too.
    if (ScrollPosition() != lastPosition_ || ViewSize() != lastView_) RefreshVisible();
}

CellView* Scroller::GetCellView(const CellView* prefab) {
    if (!prefab || !prefab->IsAlive()) {
        Log::Error("Scroller: no cell template given");
        return nullptr;
    }
    // Pools are kept per template path. Reuse relies on a copy reporting the same path as its
    // prefab, because Recycle files it under the copy's own path.
    const std::string& key = prefab->gameObject()->templatePath();
    auto& pool = recycled_[key];
    while (!pool.empty()) {
        CellView* v = pool.back().get();
        pool.pop_back();
        // Destroyed views are dropped from the pool as they come up.
        if (!v) continue;
        v->gameObject()->SetActive(true);
        // The view still shows its previous cell, so the delegate has to fill it again.
        return v;
    }
    RectTransform* content = contentRect();
    GameObject* go = Instantiate(prefab->gameObject(), content ? content->gameObject() : gameObject());
    if (!go) return nullptr;
    // The copy of a template holds the same kind of view as the prefab.
    CellView* v = nullptr;
    for (auto& c : go->components())
        if (auto* cv = dynamic_cast<CellView*>(c.get()); cv && typeid(*cv) == typeid(*prefab)) v = cv;
    // Without an exact type match, whichever cell view the copy offers is accepted.
    if (!v) v = go->GetComponent<CellView>();
    if (!v) {
        Log::Error("Scroller: template has no cell view: " + key);
        Destroy(go);
        return nullptr;
    }
    RectTransform::Ensure(go);
    go->SetActive(true);
    ++created_;
    return v;
}

void Scroller::Recycle(CellView* v) {
    if (!v || !v->IsAlive()) return;
    v->gameObject()->SetActive(false);
    recycled_[v->gameObject()->templatePath()].push_back(v);
}

void Scroller::RecycleAll() {
    for (auto& r : activeRefs_) Recycle(r.get());
    activeRefs_.clear();
    first_ = 0;
}

void Scroller::ReloadData(float factor) {
    // Must come first: RefreshVisible keeps views whose index is still in range, so without this
    // they would go on showing old data.
    RecycleAll();
    sizes_.clear();
    offsets_.clear();
    total_ = 0;
    IScrollerDelegate* d = Delegate();
    int n = d ? std::max(0, d->GetNumberOfCells(*this)) : 0;
    bool vertical = scrollDirection == Direction::Vertical;
    float lead = vertical ? padding.top : padding.left;
    float trail = vertical ? padding.bottom : padding.right;
    float at = lead;
    for (int i = 0; i < n; ++i) {
        // A negative length counts as 0, which keeps it from pulling later offsets backwards;
        // RefreshVisible's binary search needs them in ascending order.
        float s = std::max(0.f, d->GetCellViewSize(*this, i));
        sizes_.push_back(s);
        offsets_.push_back(at);
        // Spacing goes only between cells. With padding 10 at both ends, spacing 5 and two cells
        // of 40, the offsets are 10 and 55 and the total is 105.
        at += s + (i + 1 < n ? spacing : 0);
    }
    total_ = n > 0 ? at + trail : 0;

    RectTransform* c = contentRect();
    if (c) {
        // The content hangs from the leading edge and is as long as its cells.
        if (vertical) {
            c->SetAnchors({0, 1}, {1, 1});
            c->SetPivot({0.5f, 1});
            c->SetSizeDelta({0, total_});
        } else {
            c->SetAnchors({0, 0}, {0, 1});
            c->SetPivot({0, 0.5f});
            c->SetSizeDelta({total_, 0});
        }
    }
    // Leftover velocity would carry the list away from the position set below.
    if (ScrollRect* s = area()) s->StopMovement();
    // Needs the new total_: a factor of 0.5 with a length of 1000 and a view of 400 scrolls to
    // 300.
    float target = Clamp01(factor) * ScrollSize();
    if (c) {
        Vec2 a = c->anchoredPosition();
        if (vertical)
            a = {0, target};
        else
            a = {-target, 0};
        c->SetAnchoredPosition(a);
    }
    RefreshVisible();
}

void Scroller::RefreshActiveCellViews() {
    // A cell's refresh may reload or scroll the list and so change activeRefs_; the loop runs over
    // a copy.
    auto copy = activeRefs_;
    for (auto& r : copy)
        if (CellView* v = r.get()) v->RefreshCellView();
}

void Scroller::Place(CellView* v, int i) {
    RectTransform* rt = RectTransform::Ensure(v->gameObject());
    if (scrollDirection == Direction::Vertical) {
        // Stretched across the content with no extra width and hung from its top, so the offset is
        // applied downwards as a negative y.
        rt->SetAnchors({0, 1}, {1, 1});
        rt->SetPivot({0.5f, 1});
        rt->SetSizeDelta({0, sizes_[i]});
        rt->SetAnchoredPosition({0, -offsets_[i]});
    } else {
        rt->SetAnchors({0, 0}, {0, 1});
        rt->SetPivot({0, 0.5f});
        rt->SetSizeDelta({sizes_[i], 0});
        rt->SetAnchoredPosition({offsets_[i], 0});
    }
}

void Scroller::RefreshVisible() {
    // The delegate is called further down and may scroll the list; a nested run would overwrite
    // keep_ while it is being filled.
    if (reloading_) return;
    reloading_ = true;
    float pos = ScrollPosition();
    lastPosition_ = pos;
    float view = ViewSize();
    lastView_ = view;
    int n = NumberOfCells();
    // An empty range, used when there are no cells or the view has no length; all active views are
    // then recycled.
    int lo = 0, hi = -1;
    if (n > 0 && view > 0) {
        float end = pos + view;
        // First cell whose trailing edge is past the view's start.
        auto it = std::upper_bound(offsets_.begin(), offsets_.end(), pos);
        // Steps back to the last cell that starts at or before pos. With offsets 10 and 55,
        // lengths of 40 and pos 52 that is cell 0; it ends at 50, so the loop below moves on to
        // cell 1.
        lo = std::max(0, static_cast<int>(it - offsets_.begin()) - 1);
        while (lo < n && offsets_[lo] + sizes_[lo] <= pos) ++lo;
        hi = lo;
        while (hi + 1 < n && offsets_[hi + 1] < end) ++hi;
        // Scrolled past the last cell: the range becomes empty.
        if (lo >= n) hi = lo - 1;
    }
    // Views that left the range go back to the pool first, so they can be reused at once.
    // The new range is built in a kept buffer and swapped in, so scrolling allocates nothing once warm.
    std::vector<Ref<CellView>>& keep = keep_;
    keep.assign(hi >= lo ? static_cast<std::size_t>(hi - lo + 1) : 0, Ref<CellView>());
    for (std::size_t k = 0; k < activeRefs_.size(); ++k) {
        int idx = first_ + static_cast<int>(k);
        if (idx >= lo && idx <= hi && activeRefs_[k])
            keep[idx - lo] = activeRefs_[k];
        else
            Recycle(activeRefs_[k].get());
    }
    IScrollerDelegate* d = Delegate();
    for (int i = lo; i <= hi && d; ++i) {
        if (keep[i - lo]) continue;
        CellView* v = d->GetCellView(*this, i, i);
        // The slot stays empty, and the delegate is asked again at the next refresh.
        if (!v || !v->IsAlive()) continue;
        v->dataIndex = i;
        v->cellIndex = i;
        Place(v, i);
        keep[i - lo] = v;
    }
    activeRefs_.swap(keep);
    // Clearing keeps the capacity for the next refresh and releases the old handles.
    keep.clear();
    // Must change together with activeRefs_, since it gives slot 0 its index.
    first_ = lo;
    reloading_ = false;
}

}  // namespace vk
