#include "TdlgCrop.h"

#include "imaging/TImageEffects.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>

namespace {

// Longer over shorter side of 4 x 6, 5 x 7, 8 x 10 inches and the screen.
constexpr std::array<double, 4> kRatios = {1.5, 1.4, 1.25, 1.333333};
constexpr int kShownSide = 320;

}  // namespace

TdlgCrop::TdlgCrop(QWidget* parent, const QImage& picture, int ratio) : QDialog(parent), mPicture(picture) {
  setObjectName(QStringLiteral("dlgCrop"));
  setWindowTitle(tr("Crop Image"));
  auto* layout = new QVBoxLayout(this);
  auto* hint = new QLabel(tr("Please choose the area of the image that you wish to maintain by giving the "
                             "pixels to remove from each side"),
                          this);
  hint->setWordWrap(true);
  layout->addWidget(hint);
  auto* row = new QHBoxLayout;
  auto* form = new QFormLayout;
  const auto side = [this, form](const char* name, const QString& label, int maximum) {
    auto* box = new QSpinBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, std::max(0, maximum - 1));
    connect(box, &QSpinBox::valueChanged, this, [this] {
      snap();
      showArea();
    });
    form->addRow(label, box);
    return box;
  };
  mTop = side("edtCropTop", tr("Top:"), picture.height());
  mLeft = side("edtCropLeft", tr("Left:"), picture.width());
  mRight = side("edtCropRight", tr("Right:"), picture.width());
  mBottom = side("edtCropBottom", tr("Bottom:"), picture.height());
  mRatio = new QComboBox(this);
  mRatio->setObjectName(QStringLiteral("cmbCropRatio"));
  mRatio->addItems({tr("None"), tr("4 x 6"), tr("5 x 7"), tr("8 x 10"), tr("Standard Screen Ratio")});
  mRatio->setCurrentIndex(std::clamp(ratio + 1, 0, 4));
  connect(mRatio, &QComboBox::currentIndexChanged, this, [this] {
    snap();
    showArea();
  });
  form->addRow(tr("Snap Selection to Ratio"), mRatio);
  row->addLayout(form);
  mShown = new QLabel(this);
  mShown->setObjectName(QStringLiteral("lblCropArea"));
  mShown->setMinimumSize(kShownSide, kShownSide);
  mShown->setAlignment(Qt::AlignCenter);
  row->addWidget(mShown);
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  snap();
  showArea();
}

QRect TdlgCrop::kept() const {
  return QRect(QPoint(mLeft->value(), mTop->value()),
               QPoint(mPicture.width() - 1 - mRight->value(), mPicture.height() - 1 - mBottom->value()))
      .intersected(mPicture.rect());
}

int TdlgCrop::ratio() const {
  return mRatio->currentIndex() - 1;
}

void TdlgCrop::snap() {
  if (mSnapping || mRatio->currentIndex() <= 0 || kept().isEmpty()) return;
  // The right and bottom edges move to give the area the ratio.
  mSnapping = true;
  const QRect area = TImageEffects::snapToRatio(kept(), kRatios[mRatio->currentIndex() - 1], mPicture.size());
  mRight->setValue(mPicture.width() - 1 - area.right());
  mBottom->setValue(mPicture.height() - 1 - area.bottom());
  mSnapping = false;
}

void TdlgCrop::showArea() {
  if (mPicture.isNull()) return;
  QImage shown = mPicture
                     .scaled(QSize(kShownSide, kShownSide).boundedTo(mPicture.size()), Qt::KeepAspectRatio,
                             Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_RGB32);
  const double scale = double(shown.width()) / mPicture.width();
  const QRect area = kept();
  const QRectF inShown(area.x() * scale, area.y() * scale, area.width() * scale, area.height() * scale);
  // The part to be removed is greyed.
  QPainter painter(&shown);
  QPainterPath outside;
  outside.addRect(shown.rect());
  QPainterPath inside;
  inside.addRect(inShown);
  painter.fillPath(outside.subtracted(inside), QColor(128, 128, 128, 170));
  painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
  painter.drawRect(inShown);
  painter.end();
  mShown->setPixmap(QPixmap::fromImage(shown));
}
