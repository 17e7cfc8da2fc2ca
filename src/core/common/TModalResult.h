#pragma once

// Three-way results, numbered like message-box results so that stored values
// and callers agree: 6 done or yes, 7 failed or no, 2 cancelled.
enum class TModalResult : int {
  Cancel = 2,
  Yes = 6,
  No = 7,
};

inline constexpr int toInt(TModalResult r) { return static_cast<int>(r); }
