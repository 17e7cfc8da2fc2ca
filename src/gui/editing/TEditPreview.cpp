/*
 * Builds the edit dialogs' preview label: the constructor scales the picture once into a 240-pixel
 * square, and refresh draws that small copy through the dialog's current edit each time the edit
 * is set or "Show Preview" is toggled.
 */
#include "TEditPreview.h"

#include <QCheckBox>
#include <QPixmap>

namespace {
constexpr int kSide = 240;
}  // namespace

TEditPreview::TEditPreview(const QImage& picture, QWidget* parent)
    : QLabel(parent),
      mSmall(picture.isNull() ? QImage()
                              : picture.scaled(QSize(kSide, kSide).boundedTo(picture.size()),
                                               Qt::KeepAspectRatio, Qt::SmoothTransformation)),
      mToggle(new QCheckBox(tr("Show Preview"), parent)) {
  setObjectName(QStringLiteral("lblPreview"));
  mToggle->setObjectName(QStringLiteral("chkShowPreview"));
  mToggle->setChecked(true);
  setMinimumSize(kSide, kSide);
  setAlignment(Qt::AlignCenter);
  connect(mToggle, &QCheckBox::toggled, this, &TEditPreview::refresh);
}

void TEditPreview::setEdit(std::function<QImage(const QImage&)> edit) {
  mEdit = std::move(edit);
  refresh();
}

void TEditPreview::refresh() {
  if (!mToggle->isChecked() || mSmall.isNull()) {
    clear();
    return;
  }
  const QImage shown = mEdit ? mEdit(mSmall) : mSmall;
  // An edit that returns a null image shows the unedited copy instead.
  setPixmap(QPixmap::fromImage(shown.isNull() ? mSmall : shown));
}
