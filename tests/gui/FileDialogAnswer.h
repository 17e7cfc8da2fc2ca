#pragma once

#include <QAbstractItemView>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTest>

// Names a file in an open file dialog as a user types it: once the dialog
// has read its folder (it then selects the file it was offered), the
// selection goes and the name is typed into the name field. An empty name
// keeps the one offered.
inline void typeFileName(QFileDialog* dialog, const QString& name) {
  QTest::qWait(200);
  if (name.isEmpty()) return;
  for (auto* view : dialog->findChildren<QAbstractItemView*>())
    if (view->selectionModel()) view->selectionModel()->clearSelection();
  dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
}
