#pragma once

#include "common/TStatus.h"
#include "formats/VKLType.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TKnownFormatList;
class TPrompter;

// "Choose Formats": a check list of one file category's formats.
//
// In the formats mode it lists the known formats of the category in the
// order of the formats file (those this build cannot show in red italics),
// followed by the patterns of the category's field that the file does not
// know, and checks those of the field; "Add..." adds a pattern the user
// types. OK leaves the checked patterns, in list order, in
// checkedPatterns(). For Common a "More Info" column tells what a format
// needs.
//
// In the associations mode it lists the MIME types of the category's
// patterns with the desktop's current default application of each, checked
// where the program is the default; OK leaves the checked types in
// checkedTypes().
//
// The dialog changes nothing itself; the caller takes the result on OK.
// GUI thread only.
class TdlgChooseFormat : public QDialog {
  Q_OBJECT
 public:
  enum class Mode { Formats, Associations };

  TdlgChooseFormat(Mode mode, VKLType category, TPrompter& prompter, QWidget* parent = nullptr);

  // Fills the formats mode's list.
  void showFormats(const TKnownFormatList& known, const QString& patterns);
  // Fills the associations mode's list; false when no pattern has a MIME type.
  bool showAssociations(const QString& patterns);

  // "*.a;*.b;" of the checked items, in list order.
  QString checkedPatterns() const;
  // The MIME types checked, and those shown but not checked.
  QStringList checkedTypes() const;
  QStringList uncheckedTypes() const;

  // "Add...": asks for an extension; true when one was added.
  bool addFormat();
  // An answer to "Add New Format" as a pattern ("ABC" -> "*.abc"): an empty
  // answer gives an empty pattern, a wrong one Invalid with the message.
  static TStatus addedPattern(const QString& answer, QString& pattern);

  QTreeWidget* list() const { return mList; }
  QPushButton* addButton() const { return mAdd; }
  QPushButton* allButton() const { return mAll; }

 private:
  QTreeWidgetItem* addItem(const QString& pattern, const QString& text, bool checked);
  void showInfo(QTreeWidgetItem* item, int column);
  QStringList typesIn(Qt::CheckState state) const;

  VKLType mCategory;
  TPrompter& mPrompter;
  QLabel* mHeading = nullptr;
  QLabel* mNote = nullptr;
  QTreeWidget* mList = nullptr;
  QPushButton* mAll = nullptr;
  QPushButton* mAdd = nullptr;
};
