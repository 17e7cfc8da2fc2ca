#include "TFileDrag.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

QMimeData* TFileDrag::mimeData(const QList<TDraggedFile>& files) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  QByteArray ids;
  for (const TDraggedFile& file : files) {
    urls.append(QUrl::fromLocalFile(file.fullName));
    ids += QByteArray::number(file.FileID) + '\n';
  }
  data->setUrls(urls);
  data->setData(QString::fromLatin1(kMimeType), ids);
  return data;
}

QList<TDraggedFile> TFileDrag::files(const QMimeData* data) {
  QList<TDraggedFile> files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) files.append({url.toLocalFile(), -1});
  // The entries count only when there is one for each URL, all of them local.
  const QList<QByteArray> ids = data->data(QString::fromLatin1(kMimeType)).split('\n');
  if (ids.size() != data->urls().size() + 1 || files.size() != data->urls().size()) return files;
  for (qsizetype i = 0; i < files.size(); ++i) {
    bool ok = false;
    const qint64 id = ids[i].toLongLong(&ok);
    files[i].FileID = ok && id >= 0 ? id : -1;
  }
  return files;
}

bool TFileDrag::hasFiles(const QMimeData* data) { return !files(data).isEmpty(); }

void TFileDrag::startDragsFrom(QAbstractItemView* list, std::function<QList<TDraggedFile>()> selection) {
  new TFileDragStarter(list, std::move(selection));
}

TFileDragStarter::TFileDragStarter(QAbstractItemView* list, std::function<QList<TDraggedFile>()> selection)
    : QObject(list), mList(list), mSelection(std::move(selection)) {
  list->viewport()->installEventFilter(this);
}

bool TFileDragStarter::eventFilter(QObject* watched, QEvent* event) {
  if (mReplaying || watched != mList->viewport()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* press = static_cast<QMouseEvent*>(event);
      mHeldPress.reset();
      const QModelIndex index = mList->indexAt(press->position().toPoint());
      const QItemSelectionModel* selection = mList->selectionModel();
      // Only a plain press on a selected row may start a drag; the list
      // would otherwise reduce the selection to that row at once.
      if (press->button() != Qt::LeftButton || press->modifiers() != Qt::NoModifier || !index.isValid() ||
          !selection || !selection->isSelected(index))
        return false;
      mHeldPress.reset(static_cast<QMouseEvent*>(press->clone()));
      mList->setFocus(Qt::MouseFocusReason);
      return true;
    }
    case QEvent::MouseMove: {
      auto* move = static_cast<QMouseEvent*>(event);
      if (!mHeldPress || !(move->buttons() & Qt::LeftButton)) return false;
      const QPoint moved = move->position().toPoint() - mHeldPress->position().toPoint();
      if (moved.manhattanLength() < QApplication::startDragDistance()) return true;
      mHeldPress.reset();
      const QList<TDraggedFile> files = mSelection();
      if (files.isEmpty()) return true;
      auto* drag = new QDrag(mList);
      drag->setMimeData(TFileDrag::mimeData(files));
      // Other programs copy unless told to move: a file moved behind the
      // catalog's back is only found again at the next catalog update.
      drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::CopyAction);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (!mHeldPress) return false;
      // A click after all: the list gets its press, then this release.
      const std::unique_ptr<QMouseEvent> press = std::move(mHeldPress);
      mReplaying = true;
      QCoreApplication::sendEvent(mList->viewport(), press.get());
      mReplaying = false;
      return false;
    }
    default:
      return false;
  }
}
