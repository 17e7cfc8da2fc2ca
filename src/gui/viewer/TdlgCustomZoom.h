#pragma once

#include <QDialog>

class QSlider;
class QSpinBox;

// "Custom Zoom": asks for a zoom in percent with a spin box (1 to 10,000 in
// steps of 10) and a slider (1 to 200) that follow each other.
class TdlgCustomZoom : public QDialog {
  Q_OBJECT
public:
  explicit TdlgCustomZoom(int start, QWidget* parent = nullptr);
  int percent() const;

  // The chosen percentage, or -1 when the dialog was cancelled.
  static int ask(QWidget* parent, int start);

private:
  QSpinBox* mValue = nullptr;
  QSlider* mSlider = nullptr;
};
