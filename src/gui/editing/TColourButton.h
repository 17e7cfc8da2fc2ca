#pragma once

#include <QColor>
#include <QPushButton>

// A button that shows a colour and lets the user choose another.
class TColourButton final : public QPushButton {
  Q_OBJECT
 public:
  TColourButton(const QColor& colour, const QString& title, QWidget* parent);
  QColor colour() const { return mColour; }
  void setColour(const QColor& colour);

 signals:
  void colourChanged(const QColor& colour);

 private:
  QColor mColour;
};
