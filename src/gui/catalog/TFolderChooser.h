#pragma once

#include <QString>

#include <functional>

class QWidget;

// How the catalog dialogs ask for a folder: a folder dialog in the program,
// a scripted answer in tests. Returns an empty string when cancelled.
using TFolderChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& start)>;

// A folder dialog that shows what catalog the highlighted folder holds.
QString chooseFolderWithDialog(QWidget* parent, const QString& caption, const QString& start);
