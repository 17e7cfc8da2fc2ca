/*
 * Builds the "Add Image Border" dialog: a border width, a choice between a solid colour and a
 * texture picture, and a file field with an Open button for the texture. After the dialog is
 * accepted, the four accessors read the widgets' current state.
 */
#include "TdlgImageBorder.h"

#include "TColourButton.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

TdlgImageBorder::TdlgImageBorder(QWidget* parent, const QString& programFolder) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgImageBorder"));
  setWindowTitle(tr("Add Image Border"));
  auto* form = new QFormLayout(this);
  mWidth = new QSpinBox(this);
  mWidth->setObjectName(QStringLiteral("edtBorderWidth"));
  mWidth->setRange(1, 1000);
  mWidth->setValue(10);
  form->addRow(tr("Border Width (pixels):"), mWidth);
  // Both radio buttons share this dialog as parent. Qt's auto-exclusivity therefore keeps exactly
  // one of them checked, and checking the texture clears the solid choice.
  mSolid = new QRadioButton(tr("Add a border of a solid color"), this);
  mSolid->setObjectName(QStringLiteral("rbSolidBorder"));
  mSolid->setChecked(true);
  form->addRow(mSolid);
  mColour = new TColourButton(Qt::black, tr("Border Color:"), this);
  mColour->setObjectName(QStringLiteral("btnBorderColor"));
  form->addRow(tr("Border Color:"), mColour);
  mTexture = new QRadioButton(tr("Add a textured border"), this);
  mTexture->setObjectName(QStringLiteral("rbTexturedBorder"));
  form->addRow(mTexture);
  auto* fileRow = new QHBoxLayout;
  mTextureFile = new QLineEdit(this);
  mTextureFile->setObjectName(QStringLiteral("edtTextureFile"));
  // An empty folder would make QDir resolve against the current directory. Testing isEmpty first
  // stops a stray "htmlbg.jpg" there from being preset.
  const QString preset = QDir(programFolder).filePath(QStringLiteral("htmlbg.jpg"));
  if (!programFolder.isEmpty() && QFileInfo(preset).isFile()) mTextureFile->setText(preset);
  fileRow->addWidget(mTextureFile);
  auto* open = new QPushButton(tr("Open..."), this);
  connect(open, &QPushButton::clicked, this, [this] {
    // The file dialog starts at whatever the field holds. Cancelling returns an empty name, so
    // both the field and the radio choice stay as they were.
    const QString chosen = QFileDialog::getOpenFileName(this, tr("Filename:"), mTextureFile->text());
    if (!chosen.isEmpty()) {
      mTextureFile->setText(chosen);
      // Picking a file also switches to a textured border, so the chosen picture is not ignored.
      mTexture->setChecked(true);
    }
  });
  fileRow->addWidget(open);
  form->addRow(tr("Filename:"), fileRow);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

int TdlgImageBorder::borderWidth() const {
  return mWidth->value();
}

QColor TdlgImageBorder::colour() const {
  return mColour->colour();
}

// This can be true while the file name is empty or names no file; nothing in this dialog checks
// that.
bool TdlgImageBorder::textured() const {
  return mTexture->isChecked();
}

QString TdlgImageBorder::textureFile() const {
  return mTextureFile->text();
}
