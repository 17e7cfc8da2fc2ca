#include "TFolderChooser.h"

#include <QFileDialog>

QString chooseFolderWithDialog(QWidget* parent, const QString& caption, const QString& start) {
  return QFileDialog::getExistingDirectory(parent, caption, start);
}
