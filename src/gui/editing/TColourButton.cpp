/*
 * A push button shows its colour as the hex name and as its background. Clicking opens a colour
 * dialog starting at that colour, and a valid choice goes through setColour, which emits
 * colourChanged.
 */
#include "TColourButton.h"

#include <QColorDialog>

TColourButton::TColourButton(const QColor& colour, const QString& title, QWidget* parent)
    : QPushButton(parent) {
  connect(this, &QPushButton::clicked, this, [this, title] {
    const QColor chosen = QColorDialog::getColor(mColour, this, title);
    // A cancelled dialog returns an invalid colour, which leaves the colour unchanged.
    if (chosen.isValid()) setColour(chosen);
  });
  setColour(colour);
}

void TColourButton::setColour(const QColor& colour) {
  mColour = colour;
  setText(colour.name());
  setStyleSheet(QStringLiteral("background-color: %1").arg(colour.name()));
  emit colourChanged(colour);
}
