/*
 * Shows the picture in a TCropArea inside a scroll area, beside four spin boxes giving the pixels
 * to remove from each side. The settings menu holds checkable actions for full size, shape, snap
 * ratio, grey and manual values. options() reads the remembered choices back from these actions;
 * the ratio comes from which ratio action is checked. The area and the spin boxes update each
 * other: areaChanged goes to showManualValues, and typed values go to manualValueChanged. mSyncing
 * stops each side from echoing the other's change back. Choosing a shape other than a rectangle
 * disables the ratio menu and turns snapping off.
 */
#include "TdlgCrop.h"

#include "TColourButton.h"
#include "TCropArea.h"
#include "imaging/TImageEffects.h"

#include <QActionGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// Longer over shorter side of 4 x 6, 5 x 7, 8 x 10 inches and the screen.
constexpr std::array<double, 4> kRatios = {1.5, 1.4, 1.25, 1.333333};
// The ratio of a remembered choice (-1 none: 0).
double ratioValue(int choice) {
  // An out-of-range choice gives 0, meaning no snapping. For example, 2 gives 1.25, while -1 and 7
  // both give 0.
  return choice >= 0 && choice < static_cast<int>(kRatios.size()) ? kRatios.at(choice) : 0.0;
}

// The room the picture is fitted into unless shown at full size.
constexpr QSize kFitted(480, 360);

}  // namespace

TdlgCrop::TdlgCrop(QWidget* parent, const QImage& picture, const TOptions& remembered, const QRect& start)
    : QDialog(parent), mPicture(picture), mArea(new TCropArea(picture, this)) {
  setObjectName(QStringLiteral("dlgCrop"));
  setWindowTitle(tr("Crop Image"));
  auto* layout = new QVBoxLayout(this);
  auto* hint = new QLabel(tr("Please select the area of the image that you wish to maintain by dragging the "
                             "thumbgrips at each corner to your new image boundary"),
                          this);
  hint->setWordWrap(true);
  layout->addWidget(hint);

  // The settings menu and the background colour.
  auto* top = new QHBoxLayout;
  auto* settings = new QToolButton(this);
  settings->setObjectName(QStringLiteral("btnCropSettings"));
  settings->setText(tr("&Settings"));
  settings->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(settings);
  settings->setMenu(menu);
  const auto choice = [this](QMenu* into, const char* name, const QString& text, bool checked) {
    QAction* action = into->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
  };
  mFullSize = choice(menu, "actCropFullSize", tr("Show Image Full Size"), remembered.fullSize);
  QMenu* shapes = menu->addMenu(tr("Selection Shape"));
  auto* shapeGroup = new QActionGroup(this);
  for (const auto& [name, text] : {std::pair{"actCropRectangular", tr("Rectangular")},
                                   std::pair{"actCropElliptical", tr("Elliptical")},
                                   std::pair{"actCropPolygon", tr("Polygon")},
                                   std::pair{"actCropAutoColour", tr("Auto Color Select")}}) {
    // mShapes.isEmpty() is true only for the first action, so Rectangular always starts checked;
    // the shape is not part of TOptions.
    mShapes << choice(shapes, name, text, mShapes.isEmpty());
    shapeGroup->addAction(mShapes.last());
  }
  mRatioMenu = menu->addMenu(tr("Snap Selection to Ratio"));
  auto* ratioGroup = new QActionGroup(this);
  for (const auto& [name, text] : {std::pair{"actCropRatioNone", tr("None")},
                                   std::pair{"actCropRatio4x6", tr("4 x 6")},
                                   std::pair{"actCropRatio5x7", tr("5 x 7")},
                                   std::pair{"actCropRatio8x10", tr("8 x 10")},
                                   std::pair{"actCropRatioScreen", tr("Standard Screen Ratio")}}) {
    // mRatios.size() is the index of the action being added, and ratio + 1 turns -1..3 into 0..4.
    // For example, a remembered 2 checks "8 x 10", 9 is clamped to the screen ratio, and -5 to
    // "None".
    mRatios << choice(mRatioMenu, name, text, std::clamp(remembered.ratio + 1, 0, 4) == mRatios.size());
    ratioGroup->addAction(mRatios.last());
  }
  mGrey = choice(menu, "actCropGray", tr("Gray Crop Area"), remembered.grey);
  mManualChoice = choice(menu, "actCropManual", tr("Manually Specify Crop Values"), remembered.manual);
  top->addWidget(settings);
  top->addStretch();
  top->addWidget(new QLabel(tr("Background:"), this));
  mBackground = new TColourButton(Qt::white, tr("Background:"), this);
  mBackground->setObjectName(QStringLiteral("btnCropBackground"));
  top->addWidget(mBackground);
  layout->addLayout(top);

  // The picture, and beside it the pixels to remove from each side.
  auto* middle = new QHBoxLayout;
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("scrCropArea"));
  scroll->setWidget(mArea);
  scroll->setAlignment(Qt::AlignCenter);
  // The extra 4 pixels leave room for the scroll area's frame around a fitted picture.
  scroll->setMinimumSize(kFitted + QSize(4, 4));
  middle->addWidget(scroll, 1);
  mManual = new QWidget(this);
  auto* form = new QFormLayout(mManual);
  const auto side = [this, form](const char* name, const QString& label, int maximum, Qt::Edges edge) {
    auto* box = new QSpinBox(mManual);
    box->setObjectName(QString::fromLatin1(name));
    // At most size - 1 pixels can go from one side, so one row or column can always remain; a
    // 1-pixel-wide picture gives 0..0.
    box->setRange(0, std::max(0, maximum - 1));
    // The edge is captured so manualValueChanged knows which side was typed.
    connect(box, &QSpinBox::valueChanged, this, [this, edge] { manualValueChanged(edge); });
    form->addRow(label, box);
    return box;
  };
  mTop = side("edtCropTop", tr("Top:"), picture.height(), Qt::TopEdge);
  mLeft = side("edtCropLeft", tr("Left:"), picture.width(), Qt::LeftEdge);
  mRight = side("edtCropRight", tr("Right:"), picture.width(), Qt::RightEdge);
  mBottom = side("edtCropBottom", tr("Bottom:"), picture.height(), Qt::BottomEdge);
  middle->addWidget(mManual);
  layout->addLayout(middle, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  connect(mArea, &TCropArea::areaChanged, this, &TdlgCrop::showManualValues);
  connect(mFullSize, &QAction::toggled, this, &TdlgCrop::fitPicture);
  connect(mGrey, &QAction::toggled, mArea, &TCropArea::setGreyed);
  connect(mManualChoice, &QAction::toggled, mManual, &QWidget::setVisible);
  // The action's position i is cast to TCropArea::TShape, so the menu order must match that enum.
  for (qsizetype i = 0; i < mShapes.size(); ++i)
    connect(mShapes[i], &QAction::triggered, this, [this, i] {
      const auto shape = static_cast<TCropArea::TShape>(i);
      mArea->setShape(shape);
      // Ratios are for rectangles only.
      const bool rectangle = shape == TCropArea::TShape::Rectangular;
      mRatioMenu->setEnabled(rectangle);
      // Other shapes get 0 (no snapping); returning to a rectangle restores the ratio still
      // checked in the menu.
      mArea->setRatio(rectangle ? ratioValue(options().ratio) : 0.0);
    });
  for (QAction* ratio : mRatios)
    connect(ratio, &QAction::triggered, this, [this] { mArea->setRatio(ratioValue(options().ratio)); });

  mArea->setGreyed(remembered.grey);
  mManual->setVisible(remembered.manual);
  // An empty start means the whole picture.
  mArea->setArea(start.isEmpty() ? picture.rect() : start);
  mArea->setRatio(ratioValue(options().ratio));
  fitPicture();
}

QRect TdlgCrop::kept() const {
  return mArea->area();
}

QImage TdlgCrop::mask() const {
  return mArea->mask();
}

QColor TdlgCrop::background() const {
  return mBackground->colour();
}

// ratio stays -1 if no ratio action is checked. "4 x 6" sits at index 1 and gives 0.
TdlgCrop::TOptions TdlgCrop::options() const {
  TOptions chosen;
  for (qsizetype i = 0; i < mRatios.size(); ++i)
    if (mRatios[i]->isChecked()) chosen.ratio = static_cast<int>(i) - 1;
  chosen.grey = mGrey->isChecked();
  chosen.manual = mManualChoice->isChecked();
  chosen.fullSize = mFullSize->isChecked();
  return chosen;
}

// Scales down to fit 480 x 360 and never enlarges: a 960 x 720 picture gives min(1, 0.5, 0.5) =
// 0.5, and a 300 x 200 picture gives 1. max(1, …) avoids dividing by zero for an empty picture.
void TdlgCrop::fitPicture() {
  const double fitted = std::min({1.0, double(kFitted.width()) / std::max(1, mPicture.width()),
                                  double(kFitted.height()) / std::max(1, mPicture.height())});
  mArea->setScale(mFullSize->isChecked() ? 1.0 : fitted);
}

// Each value is the distance from the area to that picture edge: with a width of 100 and an area
// right of 89, Right shows 10. An empty area leaves the boxes unchanged.
void TdlgCrop::showManualValues() {
  if (mSyncing) return;
  const QRect area = mArea->area();
  if (area.isEmpty()) return;
  // Setting the spin boxes fires valueChanged; mSyncing makes manualValueChanged ignore those
  // echoes.
  mSyncing = true;
  mTop->setValue(area.top());
  mLeft->setValue(area.left());
  mRight->setValue(mPicture.width() - 1 - area.right());
  mBottom->setValue(mPicture.height() - 1 - area.bottom());
  mSyncing = false;
}

void TdlgCrop::manualValueChanged(Qt::Edges side) {
  if (mSyncing) return;
  // A rectangle whose spins cross (left past right, or top past bottom) is empty after the
  // intersection and is ignored. The boxes then keep the typed values until the next valid change.
  QRect area(QPoint(mLeft->value(), mTop->value()),
             QPoint(mPicture.width() - 1 - mRight->value(), mPicture.height() - 1 - mBottom->value()));
  area = area.intersected(mPicture.rect());
  if (area.isEmpty()) return;
  const double ratio = ratioValue(options().ratio);
  if (ratio > 0 && mArea->shape() == TCropArea::TShape::Rectangular) {
    // The edge typed stays, and the edges across from it follow the ratio.
    const Qt::Edges fixed = side.testAnyFlags(Qt::LeftEdge | Qt::TopEdge) ? Qt::LeftEdge | Qt::TopEdge
                                                                 : Qt::RightEdge | Qt::BottomEdge;
    // For example, typing Left keeps the left and top edges and moves the right or bottom edge to
    // fit the ratio.
    area = TImageEffects::snapToRatio(area, ratio, mPicture.size(), fixed);
  }
  // While the flag is set, the areaChanged from setArea returns at once. The explicit call
  // afterwards then writes the clipped or snapped area back into all four boxes.
  mSyncing = true;
  mArea->setArea(area);
  mSyncing = false;
  showManualValues();
}
