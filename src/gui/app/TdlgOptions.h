#pragma once

#include "TSettingsBinder.h"
#include "app/TSettings.h"

#include <QDialog>

#include <functional>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class TPrompter;

// The "Options" dialog: shows the settings it is given when opened and, on
// OK, checks what must be checked, applies the values to that same settings
// object and runs the main window's follow-up work through the hooks (an
// unset hook is skipped). Cancel changes nothing. "Advanced Options.." opens
// TdlgOptions2 on the same settings object. GUI thread only.
class TdlgOptions : public QDialog {
  Q_OBJECT
 public:
  // What the main window does for the dialog.
  struct Hooks {
    // Files in the background-music list; unset when it cannot be told.
    std::function<int()> backgroundMusicCount;
    std::function<void()> openBackgroundMusicList;
    // The interface choice changed: switch it and reset the view.
    std::function<void(bool simple)> switchInterface;
    // The user agreed to drop every thumbnail stored in the catalog.
    std::function<void()> deleteCatalogThumbnails;
    // Writes the settings back (the last step of OK).
    std::function<void()> writeSettings;
  };

  TdlgOptions(TSettings& settings, TPrompter& prompter, Hooks hooks = {}, QWidget* parent = nullptr);

  // Adds a page of another module (such as "Database Settings") to the list.
  // On OK its apply runs before the dialog's own values are applied; false
  // (the page has told the user why) keeps the dialog open.
  void addPage(QWidget* page, const QString& title, std::function<bool()> apply = {});
  // Shows the page with that title; false when there is none.
  bool showPage(const QString& title);

  // The OK button's work: false when the dialog stays open.
  bool applyAndAccept();
  // What the main window gave the dialog (tests check that nothing is missing).
  const Hooks& hooks() const { return mHooks; }

  // A fixed grey for the "Gray with Shadow" background choice.
  static QColor grayBackground() { return QColor(0xa0, 0xa0, 0xa0); }

 private:
  QVBoxLayout* newPage(const QString& title);
  void buildFileDisplayPage();
  void buildFileFunctionsPage();
  void buildDatabasePages();
  void buildSecurityAndThumbnailPages();
  void buildDisplayPage();
  void buildInterfacePage();
  void buildSlideshowPage();
  void buildSaveAndOtherPages();
  void loadSpecial();
  bool confirmBackgroundMusic();
  bool checkStartFolder();
  void applySpecial(TSettings& settings) const;
  void runFollowUps(const TSettings& before);
  void setAllUsageTips(bool visible);

  TSettings& mSettings;
  TPrompter& mPrompter;
  Hooks mHooks;
  TSettingsBinder mBinder;
  std::vector<std::function<bool()>> mPageAppliers;
  QListWidget* mPageList = nullptr;
  QStackedWidget* mPages = nullptr;

  // Controls with rules of their own.
  QButtonGroup* mStartFolder = nullptr;  // 0 remember, 1 default to.., 2 pictures
  QLineEdit* mStartFolderPath = nullptr;
  QButtonGroup* mRenamePlace = nullptr;  // 0 before, 1 after
  QLineEdit* mRenameText = nullptr;
  QComboBox* mThumbStorage = nullptr;
  QComboBox* mDiskCache = nullptr;
  QComboBox* mBeeps = nullptr;
  QButtonGroup* mBackground = nullptr;  // 0 default, 1 grey, 2 custom
  QColor mCustomColour;
  QComboBox* mSlideshowOrder = nullptr;
  QComboBox* mEmailConvert = nullptr;
  QSpinBox* mEmailOverKB = nullptr;
  QCheckBox* mEmailReduce = nullptr;
  QSpinBox* mEmailWidth = nullptr;
  QSpinBox* mEmailHeight = nullptr;
  QLineEdit* mZipPassword = nullptr;
};
