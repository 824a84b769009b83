/*
 * Translates the slider action that FunctionListDialog receives from its scroll bar into the
 * scroll rule's terms, one case for each action.
 */
#include "edit/ScrollBarAction.h"

#include <QAbstractSlider>

namespace karven::gui {

ScrollRule::Action ScrollBarAction::FromSliderAction(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      return ScrollRule::Action::LineUp;
    case QAbstractSlider::SliderSingleStepAdd:
      return ScrollRule::Action::LineDown;
    case QAbstractSlider::SliderPageStepSub:
      return ScrollRule::Action::PageUp;
    case QAbstractSlider::SliderPageStepAdd:
      return ScrollRule::Action::PageDown;
    case QAbstractSlider::SliderToMinimum:
      return ScrollRule::Action::Top;
    case QAbstractSlider::SliderToMaximum:
      return ScrollRule::Action::Bottom;
    case QAbstractSlider::SliderMove:
      return ScrollRule::Action::Thumb;
    // SliderNoAction and numbers outside Qt's enum end here, so every int gets an answer.
    default:
      return ScrollRule::Action::Other;
  }
}

}  // namespace karven::gui
