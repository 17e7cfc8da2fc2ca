#include "TdlgImageBorder.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

TdlgImageBorder::TdlgImageBorder(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgImageBorder"));
  setWindowTitle(tr("Add Image Border"));
  auto* form = new QFormLayout(this);
  mWidth = new QSpinBox(this);
  mWidth->setObjectName(QStringLiteral("edtBorderWidth"));
  mWidth->setRange(1, 1000);
  mWidth->setValue(10);
  form->addRow(tr("Border Width (pixels):"), mWidth);
  mColourButton = new QPushButton(this);
  mColourButton->setObjectName(QStringLiteral("btnBorderColor"));
  connect(mColourButton, &QPushButton::clicked, this, [this] {
    const QColor chosen = QColorDialog::getColor(mColour, this, tr("Border Color:"));
    if (chosen.isValid()) mColour = chosen;
    showColour();
  });
  form->addRow(tr("Border Color:"), mColourButton);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
  showColour();
}

int TdlgImageBorder::borderWidth() const {
  return mWidth->value();
}

void TdlgImageBorder::showColour() {
  mColourButton->setText(mColour.name());
  mColourButton->setStyleSheet(QStringLiteral("background-color: %1").arg(mColour.name()));
}
