#pragma once

#include <QList>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

class QAbstractItemView;
class QMimeData;


// Files dragged out of the program's lists. The drag carries the files as
// file URLs, so other programs take them too, and beside them the catalog
// entry of each file (-1: none known), so a drop inside the program need not
// look the files up again.
struct TDraggedFile {
  QString fullName;
  qint64 FileID = -1;
};

namespace TFileDrag {

inline constexpr char kMimeType[] = "application/x-tallyframe-files";

QMimeData* mimeData(const QList<TDraggedFile>& files);
// The local files of a drop, with the entries the drag named (-1 where it
// named none or the data does not line up with the files).
QList<TDraggedFile> files(const QMimeData* data);
bool hasFiles(const QMimeData* data);

// Lets a list start file drags: pressing a selected row and moving the
// pointer away drags the selection as selection() gives it. A press that
// turns out to be a click is handed to the list as it was, so clicking and
// double-clicking work as before.
void startDragsFrom(QAbstractItemView* list, std::function<QList<TDraggedFile>()> selection);

}  // namespace TFileDrag

// The event filter behind TFileDrag::startDragsFrom (one per list viewport).
class TFileDragStarter final : public QObject {
  Q_OBJECT
public:
  TFileDragStarter(QAbstractItemView* list, std::function<QList<TDraggedFile>()> selection);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QAbstractItemView* mList;
  std::function<QList<TDraggedFile>()> mSelection;
  std::unique_ptr<QMouseEvent> mHeldPress;  // a press on a selected row, not yet given to the list
  bool mReplaying = false;
};
