#pragma once

#include <QWidget>

class QLabel;

// Shown beside a folder browser while the user picks a catalog: what the
// catalog in the shown folder is, read without opening it. GUI thread only.
class TDatabaseFolderPreview : public QWidget {
  Q_OBJECT
public:
  explicit TDatabaseFolderPreview(QWidget* parent = nullptr);
  QString text() const;

public slots:
  void showFolder(const QString& folder);

private:
  QLabel* mText = nullptr;
};
