#pragma once

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QTimer>
#include <QVariant>

#include <functional>

// The file a list asks a thumbnail for: its full name (the key of the
// answer), its catalog entry (-1: none) and what the loader needs to know.
struct TThumbSubject {
  QString key;
  qint64 fileID = -1;
  int vklFileType = -1;
  QString extension;  // with its dot, as the file's name has it
  QDateTime modified;
  int storageMethod = 0;  // 1: kept inside the catalog, no file on disk
};

// The thumbnails of one list model's name column, for any list model. Cells
// being painted ask through decoration(); the asks reach the dispatcher from
// a timer, newest first (the cells painted last are the ones on screen), so
// painting and scrolling never wait for a decode. Answers come through
// setThumbnail and are taken only for keys asked for since the last clear().
// The pictures kept are bounded: when the bound is reached the least
// recently shown half goes, and the bound is never below one screen of
// cells (kMinMemory). The model gives the row of a key and hears which rows
// changed through its hooks.
//
// GUI thread.
class TListThumbnails final {
 public:
  static constexpr int kMinMemory = 140;

  struct THooks {
    std::function<int()> rowCount;
    std::function<QString(int row)> keyOfRow;
    // Rows whose picture changed (first..last).
    std::function<void(int first, int last)> changed;
    // The subject of a row, for the requester; unset when the model
    // dispatches the asks itself (setDispatch).
    std::function<TThumbSubject(int row)> subjectOfRow;
  };
  explicit TListThumbnails(THooks hooks);
  TListThumbnails(const TListThumbnails&) = delete;
  TListThumbnails& operator=(const TListThumbnails&) = delete;

  // Thumbnail edge in pixels; 0 shows no pictures (the detail grid and the
  // name list). A change forgets every picture and every ask.
  void setEdge(int edge);
  int edge() const { return mEdge; }
  // Without pictures, every name has its type's icon (the name list).
  void setTypeIcons(bool shown);
  bool typeIcons() const { return mTypeIcons; }

  // Asked for a subject's picture; answers through setThumbnail. Unset: no
  // pictures are shown.
  using TRequester = std::function<void(const TThumbSubject& subject)>;
  void setRequester(TRequester requester) { mRequester = std::move(requester); }
  bool hasRequester() const { return bool(mRequester) || bool(mDispatch); }
  // Replaces the default dispatch (the row's subject to the requester) with
  // the model's own; it is handed each key asked for, newest first.
  using TDispatch = std::function<void(const QString& key)>;
  void setDispatch(TDispatch dispatch) { mDispatch = std::move(dispatch); }
  // The icon of a file without a picture: its type's, or (failed) the icon
  // of a picture that could not be read. Unset: such cells stay empty.
  using TFileIcons = std::function<QIcon(const QString& fullName, bool failed)>;
  void setFileIcons(TFileIcons icons) { mFileIcons = std::move(icons); }
  QVariant fileIcon(const QString& key, bool failed) const;

  // What the name cell of a row shows: its picture, the file's icon when no
  // picture came, nothing yet (the picture is asked for), or with no edge
  // the type icon of the name list.
  QVariant decoration(int row) const;
  // The answer for a key; a null image shows the file's icon, a picture
  // larger than the edge is made to fit. False when nobody asked (an answer
  // for an old listing).
  bool setThumbnail(const QString& key, const QImage& image);
  // Forgets a key's picture: its cell asks again when next shown.
  void refresh(const QString& key);
  // A null answer for this key is a failure: a picture was asked for.
  void expectPicture(const QString& key) { mPictureAsked.insert(key); }
  // Forgets an ask that will not be answered (its row is gone).
  void dropAsk(const QString& key);
  // Asks still unanswered are forgotten (their answers will not come: the
  // loader dropped them); their cells ask again when next painted.
  void retryPending();
  // The rows were replaced: every picture and ask is forgotten.
  void clear();
  // The rows moved or grew: the key-to-row index is made again when needed.
  void rowsMoved() { mRowOfKey.clear(); }
  int rowOf(const QString& key) const;

  // Pictures kept in memory; never fewer than kMinMemory.
  void setMemory(int count) { mMemory = std::max(count, int(kMinMemory)); }
  int memory() const { return mMemory; }
  int pending() const { return static_cast<int>(mAsked.size()); }

  // Whether a file of that type and extension has a picture of its own to
  // decode; film is set for films, whose picture is one of their frames.
  static bool hasOwnPicture(int vklFileType, QStringView extension, bool* film = nullptr);

 private:
  void dispatchQueued();
  void changedRow(int row) const;

  THooks mHooks;
  int mEdge = 0;
  bool mTypeIcons = false;
  TRequester mRequester;
  TDispatch mDispatch;
  TFileIcons mFileIcons;
  struct TThumb {
    QImage image;
    quint64 used = 0;
    bool failed = false;  // a picture was asked for and none came
  };
  mutable QHash<QString, TThumb> mThumbs;
  mutable quint64 mUseClock = 0;
  int mMemory = kMinMemory;
  mutable QSet<QString> mAsked;  // requested, answer not yet in
  QSet<QString> mPictureAsked;   // of those, the ones whose null answer is a failure
  mutable QList<QString> mQueue;
  mutable QHash<QString, int> mRowOfKey;  // built when needed, dropped when rows change
  QTimer mTimer;
};
