#pragma once

#include "formats/TFormatRegistry.h"
#include "formats/VKLType.h"

#include <QDialog>

#include <array>

class QCheckBox;
class TPrompter;

// The short "Supported Formats" of the simplified interface: for pictures,
// films, sounds, documents and text, whether the program shows them and
// whether they are added to the catalog. Every box starts checked; OK needs
// at least one kind shown. The caller builds the records from the choices.
// GUI thread only.
class TdlgDefaultFormats : public QDialog {
  Q_OBJECT
 public:
  TdlgDefaultFormats(TPrompter& prompter, QWidget* parent = nullptr);

  TDefaultFormatChoices choices() const;
  QCheckBox* viewedBox(VKLType category) const { return mViewed[static_cast<size_t>(category)]; }
  QCheckBox* addedBox(VKLType category) const { return mAdded[static_cast<size_t>(category)]; }

  // OK's work: false (after saying why) keeps the dialog open.
  bool applyAndAccept();

 private:
  TPrompter& mPrompter;
  // By category, Image to Common (as TDefaultFormatChoices).
  std::array<QCheckBox*, 5> mViewed{};
  std::array<QCheckBox*, 5> mAdded{};
};
