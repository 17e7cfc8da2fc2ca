#pragma once

#include <QImage>
#include <QLabel>

#include <functional>

class QCheckBox;

// The preview of an edit dialog: a small copy of the picture with the
// dialog's choices applied, shown while "Show Preview" is ticked.
class TEditPreview final : public QLabel {
  Q_OBJECT
 public:
  TEditPreview(const QImage& picture, QWidget* parent);
  // The edit the dialog would make, applied to the small copy.
  void setEdit(std::function<QImage(const QImage&)> edit);
  // Draws the preview again (after a choice changed).
  void refresh();
  QCheckBox* toggle() const { return mToggle; }

 private:
  QImage mSmall;
  std::function<QImage(const QImage&)> mEdit;
  QCheckBox* mToggle;
};
