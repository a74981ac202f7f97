#pragma once
// A one-line name in a box. A name that fits stands still at the left
// padding; one that does not runs right to left in several copies, one
// behind the other, so it comes round without a break.
//
//   auto* marquee = go->AddComponent<ScrollText>();
//   marquee->content = box;                    // the visible box (clip it with a RectMask)
//   marquee->listText = {copyA, copyB};        // two or more copies for long names
//   marquee->SetText(song->songName);          // laid out one frame later
//
// Copies are placed by anchored position inside the box, so give them a
// left-middle anchor and pivot. A caption over the middle of the screen sets
// centred (and smallest, so that most names fit rather than run).
#include <string>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"
#include "platform/gui/rect_transform.hpp"
#include "platform/gui/text.hpp"

class ScrollText : public vk::Component {
  public:
    std::vector<vk::Ref<vk::Text>> listText;  // the copies; the first leads
    vk::Ref<vk::RectTransform> content;       // the visible box
    float spacing = 20;                       // gap between copies, box units
    float padding = 20;                       // the lead copy's start from the box's left edge
    float speed = 10;                         // box units per second
    bool centred = false;  // a text that fits stands in the middle of the box, not at the padding
    int smallest = 0;      // > 0: a text too wide steps its size down by 2 as far as this before it runs

    std::string currentText;
    bool isDirty = false;
    bool isRefreshing = false;
    vk::RoutineHandle refreshRoutine;
    bool isScrolling = false;
    float textWidth = 0;
    int largest = 0;  // the copies' size before any step down
    std::vector<vk::Ref<vk::Text>> scrollTexts;  // front first

    const std::string& text() const { return currentText; }
    // A new text is laid out on the first frame the box is active, one frame later.
    void SetText(const std::string& value);
    void Refresh();

    void Update() override;
    void OnDisable() override;

  private:
    vk::Routine DelayRefresh();
    void ScrollStep();
};
