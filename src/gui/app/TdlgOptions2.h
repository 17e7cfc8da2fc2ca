#pragma once

#include "TSettingsBinder.h"
#include "app/TSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;

// The "Advanced Options" dialog, opened from Options. On OK it applies its
// values to the settings object it was given, without writing them: the next
// save of the settings does. GUI thread only.
class TdlgOptions2 : public QDialog {
  Q_OBJECT
 public:
  // Catalog view with every record loaded at once.
  static constexpr int kLoadAll = 999999;
  // What an unreadable record limit becomes.
  static constexpr int kFallbackLimit = 1000;

  explicit TdlgOptions2(TSettings& settings, QWidget* parent = nullptr);

  void applyAndAccept();

 private:
  TSettings& mSettings;
  TSettingsBinder mBinder;
  QCheckBox* mLimitRecords = nullptr;
  QComboBox* mRecordLimit = nullptr;
};
