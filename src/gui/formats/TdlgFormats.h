#pragma once

#include "formats/TFormatRecord.h"
#include "formats/TKnownFormatList.h"
#include "formats/VKLType.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TFormatRegistry;
class TPrompter;
class TSettings;

// "Supported Formats": the user's settings for each file category. A check
// box per category switches it on or off; the tabs hold its extensions
// (chosen in "Choose Formats"), what a single and a double click do, its
// editor program, how its files are added to the catalog (with the false
// extension for pictures) and the desktop's file associations. Beside them:
// the icon choice, "Set to Default..", "Load from File..", "Save to
// File..", and below the media player's extensions with "Expand Format
// Support".
//
// The dialog works on its own copy: the registry changes only on OK, so
// Cancel undoes a load, a reset or a choice. Editors named by a format file
// that differ from the user's are taken only when the user agrees when it is
// loaded. A reset clears the program's associations on OK too. The caller
// writes the settings. GUI thread only.
class TdlgFormats : public QDialog {
  Q_OBJECT
 public:
  // knownFormatsPath: the program's formats file, read for the known formats
  // of "Select..." and for "Set to Default.." (without one that button is
  // hidden). The questions and messages go through prompter.
  TdlgFormats(TFormatRegistry& formats, TPrompter& prompter, QWidget* parent = nullptr,
              const QString& knownFormatsPath = {});

  // The menu command's work: the dialog over the program's formats file, the
  // icon choice kept in settings; true when the user pressed OK.
  static bool edit(TFormatRegistry& formats, TPrompter& prompter, TSettings& settings, QWidget* parent);

  // The same in the simplified interface: which kinds of file are shown and
  // added (TdlgDefaultFormats; Cancel keeps everything), the records built
  // afresh from them, then the desktop's defaults for the picture types.
  static bool editSimply(TFormatRegistry& formats, TPrompter& prompter, QWidget* parent);

  // The icon offered for the program's file types (0, 7, 13 or 15).
  int iconIndex() const;
  void setIconIndex(int index);

  QCheckBox* categoryBox(VKLType category) const { return row(category).check; }
  QLineEdit* extensionsEdit(VKLType category) const { return row(category).extensions; }
  QPushButton* selectButton(VKLType category) const { return row(category).select; }
  QComboBox* singleClickList(VKLType category) const { return row(category).singleClick; }
  QComboBox* doubleClickList(VKLType category) const { return row(category).doubleClick; }
  QLineEdit* editorEdit(VKLType category) const { return row(category).editor; }
  QComboBox* storageList(VKLType category) const { return row(category).storage; }
  QComboBox* falseExtensionList() const { return mFalseExtension; }
  QLineEdit* multimediaEdit() const { return mMultimedia; }
  QTabWidget* tabs() const { return mTabs; }

  // OK's work: false (after saying why) keeps the dialog open.
  bool applyAndAccept();
  // The buttons' work, for a path already chosen.
  bool loadFormatFile(const QString& path);
  bool saveFormatFile(const QString& path);
  void setToDefault();
  // "Select...": Choose Formats for a category; true when its field changed.
  bool chooseFormats(VKLType category);
  // "File Associations...": the desktop's defaults for a category's types.
  void chooseAssociations(VKLType category);
  // The same for the given patterns, from anywhere.
  static void associate(VKLType category, QString patterns, TPrompter& prompter, QWidget* parent);
  // "Expand Format Support": the media player's extensions not yet in the
  // sound and video fields are added to them.
  void expandFormatSupport();

 private:
  using TRecords = std::array<TFormatRecord, kFormatCategoryCount>;
  struct TRow {
    QCheckBox* check = nullptr;
    QLineEdit* extensions = nullptr;
    QPushButton* select = nullptr;
    QComboBox* singleClick = nullptr;
    QComboBox* doubleClick = nullptr;
    QLineEdit* editor = nullptr;
    QPushButton* browse = nullptr;
    QComboBox* storage = nullptr;
    QPushButton* associations = nullptr;
  };
  const TRow& row(VKLType category) const { return mRows[static_cast<size_t>(category)]; }

  void buildTabs();
  QWidget* buildSideColumn();
  QWidget* buildMultimedia();
  // The records into the controls, and the controls into records.
  void showRecords(const TRecords& records);
  TRecords takeRecords() const;
  void categoryToggled(VKLType category, bool on);
  void clearAssociations();
  void showHelp();

  TFormatRegistry& mFormats;
  TPrompter& mPrompter;
  QString mKnownFormatsPath;
  TKnownFormatList mKnown;
  std::array<TRow, kFormatCategoryCount> mRows{};
  QTabWidget* mTabs = nullptr;
  QComboBox* mFalseExtension = nullptr;
  QComboBox* mIcon = nullptr;
  QLineEdit* mMultimedia = nullptr;
  bool mClearAssociations = false;  // on OK, after a reset
};
