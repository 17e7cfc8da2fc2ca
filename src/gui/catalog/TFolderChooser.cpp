#include "TFolderChooser.h"

#include "TDatabaseFolderPreview.h"

#include <QFileDialog>
#include <QGridLayout>

QString chooseFolderWithDialog(QWidget* parent, const QString& caption, const QString& start) {
  // Qt's own dialog rather than the desktop's, so that the preview of a
  // catalog in the highlighted folder can sit below the folder list.
  QFileDialog dialog(parent, caption, start);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  auto* preview = new TDatabaseFolderPreview(&dialog);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
    grid->addWidget(preview, grid->rowCount(), 0, 1, grid->columnCount());
  QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &TDatabaseFolderPreview::showFolder);
  QObject::connect(&dialog, &QFileDialog::directoryEntered, preview, &TDatabaseFolderPreview::showFolder);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}
