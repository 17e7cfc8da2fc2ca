#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class TPrompter;

// "Rename File": a new name and extension for one file or, on the page
// "Batch Rename" (shown when several files are selected), a stem and a
// numbering for all of them. Shown once per file; the caller does the work.
class TdlgRename final : public QDialog {
  Q_OBJECT
public:
  // fullName: the file asked about; count: how many are selected.
  TdlgRename(TPrompter& prompter, const QString& fullName, int count, bool inCatalog, QWidget* parent = nullptr);

  // Opens on the page "Batch Rename" (several files), its stem focused.
  void showBatchPage();
  // Whether the remaining selected files are to be renamed to the stem.
  bool batch() const;
  // The new file name (name + "." + extension).
  QString newName() const;
  QString stem() const;
  int start() const;
  int digits() const;

  void accept() override;

private:
  void updateExample();

  TPrompter& mPrompter;
  QString mExtensionBefore;
  QTabWidget* mPages = nullptr;
  QLineEdit* mName = nullptr;
  QLineEdit* mExtension = nullptr;
  QLineEdit* mStem = nullptr;
  QSpinBox* mStart = nullptr;
  QSpinBox* mDigits = nullptr;
  QLabel* mExample = nullptr;
  QCheckBox* mBatch = nullptr;
  int mBatchIndex = -1;
};
