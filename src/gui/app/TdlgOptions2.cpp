/*
 * Builds the Advanced Options dialog from a table of check boxes bound through TSettingsBinder
 * plus one number field, then loads the current values into them. The record-cache limit is the
 * one value handled by hand: a check box and an editable combo box together stand for the single
 * int dbRecordCache, with kLoadAll meaning no limit. On OK, applyAndAccept lets the binder write
 * its fields first and then works out dbRecordCache from the pair. Cancel leaves the settings
 * object untouched.
 */
#include "TdlgOptions2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

TdlgOptions2::TdlgOptions2(TSettings& settings, QWidget* parent) : QDialog(parent), mSettings(settings) {
  setWindowTitle(tr("Advanced Options"));
  auto* layout = new QVBoxLayout(this);

  auto* limitRow = new QHBoxLayout;
  mLimitRecords = new QCheckBox(tr("Limit caching of display records to"));
  mLimitRecords->setObjectName(QStringLiteral("LimitRecords"));
  mRecordLimit = new QComboBox;
  mRecordLimit->setObjectName(QStringLiteral("DBRecordCache"));
  mRecordLimit->setEditable(true);
  mRecordLimit->addItems({QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("1000"),
                          QStringLiteral("2000"), QStringLiteral("2500"), QStringLiteral("5000"),
                          QStringLiteral("7500"), QStringLiteral("10000"), QStringLiteral("15000"),
                          QStringLiteral("20000")});
  // Connected before the initial setChecked below, so from then on the combo is enabled exactly
  // while the box is ticked.
  connect(mLimitRecords, &QCheckBox::toggled, mRecordLimit, &QWidget::setEnabled);
  limitRow->addWidget(mLimitRecords);
  limitRow->addWidget(mRecordLimit);
  limitRow->addStretch();
  layout->addLayout(limitRow);

  // Each row ties a caption, a control object name and a bool member of TSettings together, so
  // adding a check box to this dialog needs only one more row here.
  const struct {
    const char* caption;
    const char* name;
    bool TSettings::*field;
  } checks[] = {
      {QT_TR_NOOP("Always load every record of search results"), "CacheAllSearchRec",
       &TSettings::cacheAllSearchRec},
      {QT_TR_NOOP("Do not display all database files, only allow searches"), "DBSearchOnly",
       &TSettings::dbSearchOnly},
      {QT_TR_NOOP("Dynamically update folder list when modified by another program"), "DynamicUpdate",
       &TSettings::dynamicUpdate},
      {QT_TR_NOOP("Double check CD-ROM Errors"), "DoubleCheck_CDROM", &TSettings::doubleCheckCDROM},
      {QT_TR_NOOP("Use dialog to add keywords in right-click menu"), "RCAddKeywordDlg",
       &TSettings::rcAddKeywordDlg},
      {QT_TR_NOOP("Selecting new image cancels loading of current image"), "CanCancelLoading",
       &TSettings::canCancelLoading},
      {QT_TR_NOOP("Use short (8.3) filenames when launching"), "Launch16bitNames",
       &TSettings::launch16bitNames},
      {QT_TR_NOOP("Flash application before Video Capture"), "FlashAppBeforeVidCap",
       &TSettings::flashAppBeforeVidCap},
      {QT_TR_NOOP("Use lossless rotation and cropping for JPEG images"), "LosslessSupport",
       &TSettings::losslessSupport},
      {QT_TR_NOOP("Always display the Crop dialog when performing cropping"), "AlwaysShowDlgCrop",
       &TSettings::alwaysShowDlgCrop},
      {QT_TR_NOOP("Use default Windows code for moving/copying of files (slower)"), "UseWindowsMoveCopy",
       &TSettings::useWindowsMoveCopy},
      {QT_TR_NOOP("Display Source Folders in the Quick Move/Copy Tool"), "DisplaySourceDirsInQuickMove",
       &TSettings::displaySourceDirsInQuickMove},
      {QT_TR_NOOP("Force lowercase for links and references when creating HTML"), "HTMLLowercase",
       &TSettings::htmlLowercase},
      {QT_TR_NOOP("Show Tooltips when hovering mouse over controls"), "ShowHints", &TSettings::showHints},
      {QT_TR_NOOP("Use Wheel Mouse for file navigation"), "UseMouseWheel", &TSettings::useMouseWheel},
      {QT_TR_NOOP("Support v5.* Keyboard Shortcuts"), "LegacyKeys", &TSettings::legacyKeys},
      {QT_TR_NOOP("Confirm closure of the application"), "ConfirmClosure", &TSettings::confirmClosure},
  };
  // QT_TR_NOOP only marks each caption for extraction; tr translates it here, when the box is
  // made.
  for (const auto& check : checks) mBinder.check(layout, tr(check.caption), check.name, check.field);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  // The record-size field runs from 0 to 1000000 and is paired with the text Never.
  mBinder.number(form, tr("Play media files larger than this in the default player (MB):"), "LaunchBigMMSize",
                 &TSettings::launchBigMMSize, 0, 1000000, tr("Never"));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &TdlgOptions2::applyAndAccept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // The binder fills every control it made; the limit pair is not among them and is set by hand
  // below.
  mBinder.load(mSettings);
  // setChecked emits toggled only when the state changes, and the box starts unchecked, so for an
  // unlimited cache no signal fires; the combo's enabled state is therefore set directly on the
  // next lines.
  const bool limited = mSettings.dbRecordCache != kLoadAll;
  mLimitRecords->setChecked(limited);
  mRecordLimit->setEnabled(limited);
  // When unlimited, the combo still shows 5000 as the value offered should the user tick the box:
  // dbRecordCache 999999 gives unchecked with text 5000, while 2500 gives checked with text 2500.
  mRecordLimit->setCurrentText(QString::number(limited ? mSettings.dbRecordCache : 5000));
}

void TdlgOptions2::applyAndAccept() {
  mBinder.apply(mSettings);
  // An unticked box gives kLoadAll whatever the combo's text is.
  if (!mLimitRecords->isChecked()) {
    mSettings.dbRecordCache = kLoadAll;
  } else {
    bool ok = false;
    // The combo is editable, so its text is whatever was typed: " 750 " trims to 750 and is kept,
    // while "abc", "0" or "-5" all fall back to kFallbackLimit (1000).
    const int limit = mRecordLimit->currentText().trimmed().toInt(&ok);
    mSettings.dbRecordCache = ok && limit > 0 ? limit : kFallbackLimit;
  }
  accept();
}
