#pragma once

#include "transfer/TFileInformation.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class TPrompter;
class TdmCatalogData;

// "File Information": one file on disk, its catalog entry, its camera
// fields and its music tag; or, for several selected files, their total
// size, folders and unavailable files. The attributes ("Read-only"), the
// description and the custom fields (of every selected entry) and the tag of
// a music file are edited here and written on OK (the tag into a copy
// renamed over the file); Cancel keeps everything. A single file without an
// entry is offered for insertion at its first edit. Copy and Print take the
// page shown as plain text.
//
// Made for one use; GUI thread. catalog may be null.
class TdlgFileInfo final : public QDialog {
  Q_OBJECT
 public:
  TdlgFileInfo(const QString& fullName, TdmCatalogData* catalog, const TFormatRegistry* formats,
               TPrompter& prompter, QWidget* parent = nullptr);
  // Several files of a list, as TFileInformation::readSeveral found them.
  TdlgFileInfo(TFileInformation several, TdmCatalogData* catalog, TPrompter& prompter,
               QWidget* parent = nullptr);

  // The page shown last, for the next opening.
  int currentPage() const;
  void setCurrentPage(int page);
  // Writes what was changed; false (after telling why) when something could not be.
  bool save();
  // The page shown, as Copy and Print give it.
  QString pageText() const;

 private:
  bool several() const { return !mInfo.selection.isEmpty(); }
  // The first edit of a single file without an entry: the insertion question.
  void firstEdit();
  void addAsKeywords();
  bool saveAttributes();
  bool saveSeveral();
  // Several files: after the question, the non-empty fields shown into every
  // selected MP3 file; false after telling of a failure.
  bool saveSeveralSongs();
  // tag with each non-empty field of shown (the genre when one is chosen) put in.
  static TMusicTag givenFields(TMusicTag tag, const TMusicTag& shown);
  QTableWidget* rowTable(const TFileInformation::TRows& rows, const char* name);
  void buildMusicPage();
  void addField();
  void removeField();
  TMusicTag shownTag() const;

  TFileInformation mInfo;
  TdmCatalogData* mCatalog;
  TPrompter& mPrompter;
  QTabWidget* mPages = nullptr;
  QPlainTextEdit* mDescription = nullptr;
  QTableWidget* mFields = nullptr;
  QLineEdit* mArtist = nullptr;
  QLineEdit* mTitle = nullptr;
  QLineEdit* mAlbum = nullptr;
  QSpinBox* mTrack = nullptr;
  QSpinBox* mYear = nullptr;
  QLineEdit* mComment = nullptr;
  QComboBox* mGenre = nullptr;
  QCheckBox* mReadOnly = nullptr;
  bool mDescriptionChanged = false;
  bool mFieldsChanged = false;
  bool mMusicChanged = false;
  bool mAttributesChanged = false;
  bool mInsertionAsked = false;
};
