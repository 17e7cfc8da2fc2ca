#pragma once

#include <QColor>
#include <QDialog>

class QPushButton;
class QSpinBox;

// "Add Image Border": the width of a plain border and its colour.
class TdlgImageBorder final : public QDialog {
  Q_OBJECT
 public:
  explicit TdlgImageBorder(QWidget* parent);
  int borderWidth() const;
  QColor colour() const { return mColour; }

 private:
  void showColour();
  QSpinBox* mWidth;
  QPushButton* mColourButton;
  QColor mColour = Qt::black;
};
