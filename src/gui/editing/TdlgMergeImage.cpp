/*
 * A dialog that blends a second picture, read from a chosen file, into the current one, with a
 * live preview. The file is read again each time its field is left, a file is picked or OK is
 * pressed, and each read refreshes the preview. The preview's edit function merges the shrunken
 * picture with mOther at percent(), or shows it unchanged while no second picture could be read.
 */
#include "TdlgMergeImage.h"

#include "TEditPreview.h"
#include "imaging/TImageEffects.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

TdlgMergeImage::TdlgMergeImage(QWidget* parent, const QImage& picture)
    : QDialog(parent), mPreview(new TEditPreview(picture, this)) {
  setObjectName(QStringLiteral("dlgMergeImage"));
  setWindowTitle(tr("Merge Image Dialog"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Please select an image to merge with the current image:"), this));
  auto* fileRow = new QHBoxLayout;
  mFile = new QLineEdit(this);
  mFile->setObjectName(QStringLiteral("edtMergeFile"));
  // editingFinished fires when the field loses focus or Return is pressed, so a typed path is read
  // without pressing "Open...".
  connect(mFile, &QLineEdit::editingFinished, this, &TdlgMergeImage::load);
  fileRow->addWidget(mFile);
  auto* open = new QPushButton(tr("Open..."), this);
  connect(open, &QPushButton::clicked, this, [this] {
    const QString chosen = QFileDialog::getOpenFileName(this, tr("Merge Image"), mFile->text());
    if (chosen.isEmpty()) return;
    mFile->setText(chosen);
    load();
  });
  fileRow->addWidget(open);
  layout->addLayout(fileRow);
  mGroup = new QGroupBox(this);
  auto* groupLayout = new QVBoxLayout(mGroup);
  mSlider = new QSlider(Qt::Horizontal, mGroup);
  mSlider->setObjectName(QStringLiteral("sldMerge"));
  mSlider->setRange(0, 100);
  mSlider->setValue(50);
  groupLayout->addWidget(mSlider);
  layout->addWidget(mGroup);
  const auto caption = [this] { mGroup->setTitle(tr("Merge %1%").arg(percent())); };
  // Both connections run on every slider move, so the caption and the preview always show the same
  // percentage.
  connect(mSlider, &QSlider::valueChanged, this, caption);
  connect(mSlider, &QSlider::valueChanged, mPreview, &TEditPreview::refresh);
  caption();
  layout->addWidget(mPreview->toggle());
  layout->addWidget(mPreview);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // The preview hands in a reduced copy of the picture. A null mOther, meaning no file or an
  // unreadable one, gives back that copy untouched.
  mPreview->setEdit([this](const QImage& small) {
    return mOther.isNull() ? small : TImageEffects::merge(small, mOther, percent());
  });
}

QString TdlgMergeImage::fileName() const {
  return mFile->text();
}

int TdlgMergeImage::percent() const {
  // The slider runs the other way from the returned share: slider 50 gives 50, and slider 30 gives
  // 70.
  return 100 - mSlider->value();
}

void TdlgMergeImage::accept() {
  load();
  QDialog::accept();
}

void TdlgMergeImage::load() {
  QImageReader reader(mFile->text());
  // Auto-transform applies the file's stored orientation, so the merged picture is upright as a
  // viewer would show it.
  reader.setAutoTransform(true);
  mOther = reader.read();
  mPreview->refresh();
}
