/*
 * Derives the search panel's control states from its inputs. dbSearchOnly forces search mode and
 * locks the mode drop-down; every other flag then follows from that resulting mode and the method.
 */
#include "TSearchPanelState.h"

TSearchPanelState searchPanelState(const TSearchPanelInput& input) {
  TSearchPanelState state;
  state.dbMode = input.dbSearchOnly ? 1 : input.dbMode;
  state.dbModeEnabled = !input.dbSearchOnly;
  const int mode = state.dbMode;
  const bool text = input.method == 2;
  state.treesVisible = !((text && mode == 1) || mode == 2);
  state.textControlsVisible = text && mode == 1;
  state.hideAssignedVisible = mode == 2;
  state.rebuildUnassignedVisible = mode == 2;
  state.hideAssignedEnabled = !input.hideAssignedInstantly;
  state.searchButtonsVisible = mode != 2;
  state.searchButtonsEnabled = mode == 1;
  // The exclusion button also needs a keyword search, a full user and free space beside the clear
  // button.
  state.showNotVisible = mode != 2 && !text && !input.simpleUser && !input.notButtonOverlapsClear;
  state.showNotEnabled = mode == 1;
  state.methodEnabled = mode == 1;
  return state;
}
