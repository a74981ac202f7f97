#pragma once
// One-line labels that keep to their box: the size steps down as far as a
// floor, and a text still too wide loses its end to an ellipsis.
#include <string>

#include "platform/engine/object.hpp"
#include "platform/gui/text.hpp"

// Shows head + tail on one line of the label's box: the size steps down from
// largest to smallest, then head loses its last characters to an ellipsis.
void FitLine(vk::Text* label, const std::string& head, const std::string& tail, int largest, int smallest);

// Refits its label whenever the text changes (a change of language, say).
class FitText : public vk::Component {
  public:
    vk::Ref<vk::Text> target;
    int largest = 0;  // 0: the label's size when first fitted
    int smallest = 28;

    void LateUpdate() override;
    void Fit();

  private:
    std::string source_;  // the text as given, before any cut
    std::string shown_;   // the text as fitted
};
