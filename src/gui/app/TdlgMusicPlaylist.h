#pragma once

#include <QDialog>

class QListWidget;
class QRadioButton;

// "Background Music Playlist": the sound files a slideshow plays behind its
// pictures, kept in "BackgroundMusic.bkmk" in the user-data folder (a
// favorites file: one path per line). GUI thread only.
class TdlgMusicPlaylist : public QDialog {
  Q_OBJECT
public:
  // random: the "Music Play Order" choice, read and written by the caller.
  TdlgMusicPlaylist(const QString& soundFilter, bool random, QWidget* parent = nullptr);

  // The playlist file and how many entries it holds (0 when there is none).
  static QString playlistFile();
  static int entryCount();

  QListWidget* list() const { return mList; }
  bool randomOrder() const;
  // OK's work: writes the playlist file.
  bool save();

private:
  void addFiles();
  void removeSelected();

  QString mSoundFilter;
  QListWidget* mList = nullptr;
  QRadioButton* mRandom = nullptr;
};
