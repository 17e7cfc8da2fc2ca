#pragma once

#include "formats/TFormatRecord.h"
#include "formats/VKLType.h"

#include <QDialog>

#include <array>

class QLineEdit;
class TFormatRegistry;
class TPrompter;

// "Supported Formats": per file category the extension list as plain text
// ("*.jpg;*.png;") and the editor program that "Open in Editor" starts.
// "Set to Default.." rebuilds the lists from the known formats, "Load from
// File.." and "Save to File.." keep them in a format file (.fmt), "File
// Associations..." makes the program the desktop's default for chosen
// picture types and "Clear All Associations..." takes it out again.
//
// The dialog works on its own copy: the registry changes only on OK, so
// Cancel undoes a load or a reset. Editors named by a format file that
// differ from the user's are taken only when the user agrees when it is
// loaded. A reset clears the program's associations on OK too. The caller
// writes the settings. GUI thread only.
class TdlgFormatEditor : public QDialog {
  Q_OBJECT
public:
  // knownFormatsPath: the program's formats file, for "Set to Default.."
  // (without one the button is hidden).
  // The questions and messages go through prompter.
  TdlgFormatEditor(TFormatRegistry& formats, TPrompter& prompter, QWidget* parent = nullptr,
                   const QString& knownFormatsPath = {});

  QLineEdit* extensionsEdit(VKLType category) const { return mEdits[static_cast<size_t>(category)]; }
  QLineEdit* editorEdit(VKLType category) const { return mEditors[static_cast<size_t>(category)]; }
  // OK's work: false (after saying which pattern is wrong) keeps the dialog open.
  bool applyAndAccept();
  // The buttons' work, for a path already chosen.
  bool loadFormatFile(const QString& path);
  bool saveFormatFile(const QString& path);
  void setToDefault();

private:
  using TRecords = std::array<TFormatRecord, kFormatCategoryCount>;
  // Reads the fields into the copy; false when a pattern is wrong.
  bool takeFields(TRecords& records);
  void showRecords();
  void chooseAssociations();
  void clearAssociations();

  TFormatRegistry& mFormats;
  TPrompter& mPrompter;
  QString mKnownFormatsPath;
  TRecords mRecords;
  std::array<QLineEdit*, kFormatCategoryCount> mEdits{};
  std::array<QLineEdit*, kFormatCategoryCount> mEditors{};
  bool mClearAssociations = false;  // on OK, after a reset
};
