/*
 * Lays out one line of text in a box and, when it is too wide, moves several copies of it
 * leftwards in a loop. SetText only marks the text dirty; Update then starts DelayRefresh once the
 * box is active, and that routine measures the text and decides between standing still and
 * scrolling. Until the layout clears isDirty, Update takes no scroll step. scrollTexts holds the
 * moving copies in left-to-right order, which ScrollStep relies on.
 */
#include "ui/scroll_text.hpp"

#include <algorithm>
#include <cstddef>

#include "platform/engine/time.hpp"

namespace {

vk::RectTransform* RectOf(vk::Text* t) {
    return t ? vk::RectTransform::Ensure(t->gameObject()) : nullptr;
}

}  // namespace

void ScrollText::SetText(const std::string& value) {
    if (value == currentText) return;
    currentText = value;
    isDirty = true;
    isRefreshing = false;
    // A layout under way is for the old text; left running, it would clear isDirty at its end.
    if (refreshRoutine.IsRunning()) StopCoroutine(refreshRoutine);
    refreshRoutine = {};
}

void ScrollText::Refresh() {
    if (isRefreshing) return;
    vk::GameObject* box = content ? content->gameObject() : nullptr;
    if (!box || !box->activeInHierarchy()) return;
    refreshRoutine = StartCoroutine(DelayRefresh());
}

void ScrollText::Update() {
    if (isDirty) {
        Refresh();
        return;
    }
    if (isScrolling) ScrollStep();
}

void ScrollText::OnDisable() {
    // The routine dies with the object's activity; without this a box hidden
    // in the middle of its layout would never be laid out again.
    if (isRefreshing) {
        isRefreshing = false;
        isDirty = true;
    }
    refreshRoutine = {};
}

vk::Routine ScrollText::DelayRefresh() {
    isRefreshing = true;
    scrollTexts.clear();
    if (listText.empty()) co_return;
    for (auto& copy : listText) {
        if (!copy) continue;
        copy->text = currentText;
        copy->SetAllDirty();
        copy->gameObject()->SetActive(true);
    }
    // isDirty stays set over this wait, and isRefreshing keeps Update from starting a second
    // layout meanwhile.
    co_await vk::NextFrame();

    vk::Text* lead = listText.front().get();
    if (!lead || !content) {
        isDirty = false;
        isRefreshing = false;
        co_return;
    }
    scrollTexts.push_back(lead);
    const float room = content->rect().width;
    // Size 31 with smallest 20 may go 29, 27, 25, 23, 21 and stops there, since 19 would be under
    // the limit. The loop's width test mirrors the fit test below: an exact fit counts as too wide
    // in both.
    if (smallest > 0) {
        // Each new text starts again from the full size.
        if (!largest) largest = lead->fontSize;
        lead->fontSize = largest;
        while (lead->fontSize - 2 >= smallest && lead->preferredWidth() >= room - padding) lead->fontSize -= 2;
        for (auto& copy : listText)
            if (copy && copy->fontSize != lead->fontSize) {
                copy->fontSize = lead->fontSize;
                copy->SetAllDirty();
            }
    }
    textWidth = lead->preferredWidth();
    RectOf(lead)->SetSizeWithCurrentAnchors(vk::Axis::Horizontal, textWidth);
    // Room 300, padding 20 and width 200 fit, as 300 > 220: the text starts at 50 when centred,
    // else at 20.
    if (room > padding + textWidth) {
        RectOf(lead)->SetAnchoredPosition({centred ? (room - textWidth) / 2 : padding, 0});
        for (std::size_t k = 1; k < listText.size(); ++k)
            if (listText[k]) listText[k]->gameObject()->SetActive(false);
        isScrolling = false;
    } else {
        RectOf(lead)->SetAnchoredPosition({padding, 0});
        for (std::size_t k = 1; k < listText.size(); ++k) {
            vk::Text* copy = listText[k].get();
            if (!copy) continue;
            copy->gameObject()->SetActive(true);
            vk::RectTransform* r = RectOf(copy);
            r->SetSizeWithCurrentAnchors(vk::Axis::Horizontal, textWidth);
            // With padding 20, width 400 and spacing 20 the copies start at 20, 440 and 860.
            r->SetAnchoredPosition(
                {padding + (textWidth + spacing) * static_cast<float>(k), r->anchoredPosition().y});
            scrollTexts.push_back(copy);
        }
        isScrolling = true;
    }
    isDirty = false;
    isRefreshing = false;
}

void ScrollText::ScrollStep() {
    float frontX = 0;
    std::size_t out = 0;  // copies wholly out on the left sit at the front, in order
    for (std::size_t i = 0; i < scrollTexts.size(); ++i) {
        vk::RectTransform* r = RectOf(scrollTexts[i].get());
        if (!r) continue;
        vk::Vec2 p = r->anchoredPosition();
        if (i == 0) frontX = p.x - speed * vk::Time::deltaTime();
        // The others are placed from the front copy, so the gaps can't drift. With the widths
        // above, a front copy at -401 is out and goes to the back; the next one, at 19, leads from
        // then on.
        float x = i == 0 ? frontX : frontX + (textWidth + spacing) * static_cast<float>(i);
        r->SetAnchoredPosition({x, p.y});
        if (x < -textWidth && out == i) ++out;
    }
    // Only a run at the front can be out: the others stand behind the front copy.
    std::rotate(scrollTexts.begin(), scrollTexts.begin() + static_cast<std::ptrdiff_t>(out),
                scrollTexts.end());
}
