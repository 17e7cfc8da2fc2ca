#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QRadioButton;
class TdmCatalogData;
class TFormatRegistry;

// "Change Storage Method of Files": converts the chosen files or every
// catalogued file to another storage method (no link, linked, stored inside
// the catalog, or a false extension). Stored files that must come out go to
// their own folders or to one folder, asked once per run. GUI thread only.
class TdlgStorageMethod : public QDialog {
  Q_OBJECT
public:
  // chosenFileIDs: the entries of the files chosen in the list shown (none:
  // only every file can be converted). The registry's category defaults
  // change when the default box is ticked.
  TdlgStorageMethod(TdmCatalogData& data, TFormatRegistry& formats, QList<qint64> chosenFileIDs,
                    QWidget* parent = nullptr);

  // Runs the conversion; false when it was cancelled or nothing was done.
  bool run();

  QRadioButton* selectedFiles() const { return mSelected; }
  QRadioButton* allFiles() const { return mAllFiles; }
  QRadioButton* noLink() const { return mNoLink; }
  QRadioButton* link() const { return mLink; }
  QRadioButton* stored() const { return mStored; }
  QCheckBox* falseExtension() const { return mFalseExtension; }
  QComboBox* afterInsertion() const { return mAfterInsertion; }
  QCheckBox* pauseOnError() const { return mPause; }
  QCheckBox* defaultForNewFiles() const { return mDefault; }
  // The list of messages of the last run without pausing.
  const QStringList& report() const { return mReport; }

private:
  void updateEnabled();
  int chosenMethod() const;
  // Whether every catalogued category's default already is the choice.
  bool choiceIsDefault() const;
  void applyDefault();
  // Where stored files go: false when the user cancelled processing.
  bool askExtractionFolder(QString& folder);

  TdmCatalogData& mData;
  TFormatRegistry& mFormats;
  QList<qint64> mChosenFileIDs;
  QCheckBox* mDefault = nullptr;
  bool mDefaultTouched = false;
  QRadioButton* mSelected = nullptr;
  QRadioButton* mAllFiles = nullptr;
  QRadioButton* mNoLink = nullptr;
  QRadioButton* mLink = nullptr;
  QRadioButton* mStored = nullptr;
  QCheckBox* mFalseExtension = nullptr;
  QComboBox* mAfterInsertion = nullptr;
  QCheckBox* mPause = nullptr;
  QStringList mReport;
};
