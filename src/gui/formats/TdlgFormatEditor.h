#pragma once

#include "formats/VKLType.h"

#include <QDialog>

#include <array>

class QLineEdit;
class TFormatRegistry;

// "Supported Formats": the extension list of each file category as plain
// text ("*.jpg;*.png;"), one line per category. OK checks every pattern and
// changes the registry; the caller writes the settings. GUI thread only.
class TdlgFormatEditor : public QDialog {
  Q_OBJECT
public:
  TdlgFormatEditor(TFormatRegistry& formats, QWidget* parent = nullptr);

  QLineEdit* extensionsEdit(VKLType category) const { return mEdits[static_cast<size_t>(category)]; }
  // OK's work: false (after saying which pattern is wrong) keeps the dialog open.
  bool applyAndAccept();

private:
  TFormatRegistry& mFormats;
  std::array<QLineEdit*, kFormatCategoryCount> mEdits{};
};
