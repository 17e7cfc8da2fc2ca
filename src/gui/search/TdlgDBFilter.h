#pragma once

#include "search/TDBFilter.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QSpinBox;
class TPrompter;

// "Database Filter": dates, sizes, storage and extension that narrow the
// catalog's lists. Kept by its owner, so the choices last until the program ends.
class TdlgDBFilter : public QDialog {
  Q_OBJECT
 public:
  TdlgDBFilter(TPrompter& prompter, QWidget* parent = nullptr);

  // The filter last accepted (OK or Clear): what the lists use. Cancel
  // puts the controls back to it.
  const TDBFilter& applied() const { return mApplied; }
  // What the controls show now.
  TDBFilter filter() const;
  // Back to the defaults (after = a year ago, before = today); the extension stays.
  void clear();

  void done(int result) override;

 private:
  void relabel();
  void showFilter(const TDBFilter& filter);

  TPrompter& mPrompter;
  QCheckBox* mUseAfter;
  QDateEdit* mAfter;
  QCheckBox* mUseBefore;
  QDateEdit* mBefore;
  QCheckBox* mUseMin;
  QSpinBox* mMin;
  QComboBox* mMinUnit;
  QCheckBox* mUseMax;
  QSpinBox* mMax;
  QComboBox* mMaxUnit;
  QComboBox* mStorage;
  QCheckBox* mUseExt;
  QLineEdit* mExt;
  TDBFilter mApplied;
};
