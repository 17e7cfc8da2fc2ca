/*
 * Keeps the thumbnails of one list model's name column. A cell painted through decoration() gets a
 * kept picture or icon. On a miss its key goes into an asked set and a queue, and a zero-interval
 * timer starts. When the timer fires, dispatchQueued hands the queued keys, newest first, to the
 * model's own dispatch or, through the row's subject, to the requester. setThumbnail takes only
 * answers for keys still in the asked set, trims the kept pictures when the bound is hit, and
 * reports the changed row through the hooks. The key-to-row index is built on demand and dropped
 * by clear() and rowsMoved().
 */
#include "TListThumbnails.h"

#include "formats/TFormatSupport.h"
#include "formats/VKLType.h"

#include <algorithm>
#include <utility>

TListThumbnails::TListThumbnails(THooks hooks) : mHooks(std::move(hooks)) {
  // A zero interval fires once control is back in the event loop, so the asks of every cell
  // painted in one pass are gathered into one dispatch.
  mTimer.setInterval(0);
  // The timer is its own context object, so the connection ends with the member timer and never
  // calls into a destroyed object.
  QObject::connect(&mTimer, &QTimer::timeout, &mTimer, [this] { dispatchQueued(); });
}

void TListThumbnails::setEdge(int edge) {
  if (edge == mEdge) return;
  mEdge = edge;
  // Pictures scaled for the old edge would be the wrong size; clearing the asked set also makes
  // setThumbnail refuse answers to asks made before the change.
  clear();
}

void TListThumbnails::setTypeIcons(bool shown) {
  mTypeIcons = shown;
}

QVariant TListThumbnails::fileIcon(const QString& key, bool failed) const {
  return mFileIcons ? QVariant(mFileIcons(key, failed)) : QVariant();
}

bool TListThumbnails::hasOwnPicture(int vklFileType, QStringView extension, bool* film) {
  const bool isFilm = vklFileType == int(VKLFileType::Video);
  if (film) *film = isFilm;
  // With or without its dot the extension is checked alike: ".JPG" and "JPG" both reach
  // canDecodeImage as "JPG".
  const QStringView bare = extension.startsWith(u'.') ? extension.mid(1) : extension;
  return isFilm || vklFileType == int(VKLFileType::Image) || TFormatSupport::canDecodeImage(bare);
}

QVariant TListThumbnails::decoration(int row) const {
  if (mEdge <= 0 && !mTypeIcons) return {};
  const QString key = mHooks.keyOfRow(row);
  if (mEdge <= 0) return fileIcon(key, false);
  const auto hit = mThumbs.find(key);
  if (hit != mThumbs.end()) {
    // Each hit takes a new clock value, so `used` orders the kept pictures by when they were last
    // shown; eviction in setThumbnail relies on it.
    hit->used = ++mUseClock;
    if (!hit->image.isNull()) return hit->image;
    return fileIcon(key, hit->failed);
  }
  // While a key is in mAsked it is not queued again, so repeated paints during a load ask once; it
  // leaves on answer, dropAsk, retryPending or clear().
  if (hasRequester() && !mAsked.contains(key)) {
    mAsked.insert(key);
    mQueue.append(key);
    // const_cast because decoration() is const; start() on a running timer restarts it, so the
    // batch still goes out once.
    const_cast<QTimer&>(mTimer).start();
  }
  return {};
}

int TListThumbnails::rowOf(const QString& key) const {
  // Built in one pass over all rows on the first lookup after it was emptied; with duplicate keys
  // the later row wins, and an unknown key gives -1.
  if (mRowOfKey.isEmpty()) {
    const int rows = mHooks.rowCount();
    mRowOfKey.reserve(rows);
    for (int row = 0; row < rows; ++row) mRowOfKey.insert(mHooks.keyOfRow(row), row);
  }
  return mRowOfKey.value(key, -1);
}

void TListThumbnails::changedRow(int row) const {
  if (row >= 0 && mHooks.changed) mHooks.changed(row, row);
}

void TListThumbnails::clear() {
  mThumbs.clear();
  mAsked.clear();
  mPictureAsked.clear();
  mQueue.clear();
  mRowOfKey.clear();
  mTimer.stop();
}

void TListThumbnails::dropAsk(const QString& key) {
  mAsked.remove(key);
  mPictureAsked.remove(key);
}

void TListThumbnails::retryPending() {
  if (mAsked.isEmpty()) return;
  // Every asked key was queued at most once, so emptying the queue loses nothing; repainting the
  // rows makes their cells ask again.
  const QSet<QString> unanswered = std::exchange(mAsked, {});
  mQueue.clear();
  mTimer.stop();
  for (const QString& key : unanswered) {
    mPictureAsked.remove(key);
    changedRow(rowOf(key));
  }
}

void TListThumbnails::dispatchQueued() {
  mTimer.stop();
  // With no way to answer, the asks are forgotten rather than left pending forever.
  if (!hasRequester() || mEdge <= 0) {
    mQueue.clear();
    mAsked.clear();
    mPictureAsked.clear();
    return;
  }
  // The newest first: the cells painted last are the ones on screen.
  const QList<QString> queue = std::exchange(mQueue, {});
  for (auto key = queue.crbegin(); key != queue.crend(); ++key) {
    if (mDispatch) {
      // The model's dispatch records no picture expectation; it may call expectPicture itself.
      mDispatch(*key);
      continue;
    }
    const int row = rowOf(*key);
    // The row is gone or has no subject: the ask is dropped so the key can be asked again later.
    if (row < 0 || !mHooks.subjectOfRow) {
      dropAsk(*key);
      continue;
    }
    const TThumbSubject subject = mHooks.subjectOfRow(row);
    bool film = false;
    // Only decodable non-film files mark a null answer as a failure; a null answer for a film or
    // other type shows the plain type icon.
    if (hasOwnPicture(subject.vklFileType, subject.extension, &film) && !film) expectPicture(*key);
    mRequester(subject);
  }
}

bool TListThumbnails::setThumbnail(const QString& key, const QImage& image) {
  // Taken before the mAsked check, so the failure mark is cleared even when the answer is refused.
  const bool failed = mPictureAsked.remove(key) && image.isNull();
  if (!mAsked.remove(key) || mEdge <= 0) return false;
  if (mThumbs.size() >= mMemory) {
    // The least recently shown half goes: one pass, not one per answer.
    QList<quint64> uses;
    uses.reserve(mThumbs.size());
    for (const TThumb& thumb : std::as_const(mThumbs)) uses << thumb.used;
    // Use stamps are distinct, so removing those below the median drops about half: stamps 1..140
    // give median uses[70] = 71, stamps 1..70 go and 70 stay.
    std::nth_element(uses.begin(), uses.begin() + uses.size() / 2, uses.end());
    const quint64 median = uses.at(uses.size() / 2);
    mThumbs.removeIf([median](const auto& item) { return item.value().used < median; });
  }
  // A picture made for larger cells is kept at this list's size.
  const bool larger = image.width() > mEdge || image.height() > mEdge;
  mThumbs.insert(
      key, TThumb{larger ? image.scaled(mEdge, mEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation) : image,
                  ++mUseClock, failed});
  changedRow(rowOf(key));
  return true;
}

void TListThumbnails::refresh(const QString& key) {
  mThumbs.remove(key);
  // An answer on its way may be the old picture: the cell asks again.
  dropAsk(key);
  changedRow(rowOf(key));
}
