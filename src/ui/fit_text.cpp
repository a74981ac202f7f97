/*
 * Fits a label's text to its width, first by smaller type, then by cutting the head while the tail
 * stays whole. FitText repeats this when the label's text differs from what it last showed. It
 * cuts from the kept source, not from an earlier cut.
 */
#include "ui/fit_text.hpp"

#include "platform/gui/rect_transform.hpp"

void FitLine(vk::Text* label, const std::string& head, const std::string& tail, int largest, int smallest) {
    if (!label) return;
    label->fontSize = largest;
    label->text = head + tail;
    auto* rect = vk::RectTransform::Of(label->gameObject());
    float width = rect ? rect->rect().width : 0;
    if (width > 0) {
        while (label->fontSize - 2 >= smallest && label->preferredWidth() > width) label->fontSize -= 2;
        // With largest 40 and smallest 29 the size stops at 30, as another step of 2 would pass
        // the floor.
        std::string cut = head;
        while (!cut.empty() && label->MeasureWidth(label->text) > width) {
            // Drop one whole character.
            std::size_t end = cut.size() - 1;
            while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80) --end;
            cut.erase(end);
            label->text = cut + "\u2026" + tail;
        }
    }
    label->SetAllDirty();
}

void FitText::LateUpdate() {
    if (target && target->text != shown_) Fit();
}

void FitText::Fit() {
    if (!target) target = GetComponent<vk::Text>();
    if (!target) return;
    if (!largest) largest = target->fontSize;
    // A text set from outside replaces the one we cut.
    if (target->text != shown_) source_ = target->text;
    FitLine(target.get(), source_, "", largest, smallest);
    // Kept after the cut, so LateUpdate does not take the shortened text for a new one.
    shown_ = target->text;
}
