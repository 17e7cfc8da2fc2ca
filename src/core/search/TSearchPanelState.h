#pragma once

// Which controls of the Database tab's search panel are shown and usable, as
// a pure function of the two drop-downs and the few settings that matter.
struct TSearchPanelInput {
  int method = 0;  // cmbSearchMethod: 0 Any, 1 All, 2 text
  int dbMode = 1;  // cmbDBMode: 0 all files, 1 search, 2 no keywords
  bool simpleUser = false;
  bool hideAssignedInstantly = false;
  bool dbSearchOnly = false;
  bool notButtonOverlapsClear = false;
};

struct TSearchPanelState {
  int dbMode = 1;  // the mode after DBSearchOnly has had its say
  bool dbModeEnabled = true;
  bool treesVisible = true;
  bool textControlsVisible = false;
  bool hideAssignedVisible = false;
  bool hideAssignedEnabled = true;
  bool rebuildUnassignedVisible = false;
  bool searchButtonsVisible = true;
  bool searchButtonsEnabled = true;
  bool showNotVisible = true;
  bool showNotEnabled = true;
  bool methodEnabled = true;  // the method drop-down, its label, both trees, the exclusion caption
};

TSearchPanelState searchPanelState(const TSearchPanelInput& input);
