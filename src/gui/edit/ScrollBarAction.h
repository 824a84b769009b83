#pragma once

#include "forms/ScrollRule.h"

namespace karven::gui {

// The scroll rule's action for an action of a Qt scroll bar
// (QAbstractSlider::SliderAction): arrows, page areas, Home and End, the thumb.
class ScrollBarAction {
 public:
  static ScrollRule::Action FromSliderAction(int action);
};

}  // namespace karven::gui
