#pragma once

#include "intake/TFindFile.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPrompter;
class TdmCatalogData;

// "Find File": looks for files on disk by name, content or catalog
// description. "Find Now" starts from the beginning, "Find Next" goes on
// after the last hit. Made on first use and kept by the main window.
//
// GUI thread; the walk runs on it, with the window's events let through
// between files so "Cancel Find" works.
class TdlgSearch final : public QDialog {
  Q_OBJECT

public:
  TdlgSearch(TdmCatalogData* catalog, TPrompter& prompter, QWidget* parent = nullptr);

  // Shows a hit in the main window.
  std::function<void(const QString& fullName)> onHit;
  // The main window is disabled while a search runs (true) and enabled after.
  std::function<void(bool busy)> onBusy;

  void setPrompter(TPrompter& prompter) { mPrompter = &prompter; }
  TFindFile::TQuery query() const;
  void setQuery(const TFindFile::TQuery& query);
  void findNow();
  void findNext();
  bool canFindNext() const;
  const QString& lastHit() const { return mLastHit; }

private:
  void run(bool continuing);
  void forgetHit();
  void addFolder(const QString& folder);

  TPrompter* mPrompter;
  TFindFile mFind;
  QString mLastHit;
  bool mBusy = false;
  QLineEdit* mMask = nullptr;
  QLineEdit* mText = nullptr;
  QComboBox* mFolder = nullptr;
  QComboBox* mMethod = nullptr;
  QCheckBox* mSubfolders = nullptr;
  QCheckBox* mMatchCase = nullptr;
  QLabel* mProgress = nullptr;
  QPushButton* mFindNow = nullptr;
  QPushButton* mFindNext = nullptr;
  QPushButton* mCancel = nullptr;
};
