/*
 * Checks the transitions dialog on its own, without a main window. Its selection is a string with
 * one '0' or '1' per effect, and there are 30 effects in its list. The duration is in
 * milliseconds, and each slider step is half a second: step 20 gives 10000 ms and step 1 gives 500
 * ms. OK with nothing checked shows a message box, which a modal handler captures and closes.
 */
#include "AttachedWindow.h"

#include "slideshow/TdlgTransitions.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>

namespace {

// A selection that is not 30 characters long checks every effect; the
// duration goes by half seconds; OK with nothing checked says so and keeps
// the dialog open.
TEST(TdlgTransitions, SelectionDurationAndNothingChecked) {
  // 29 characters is one short of the 30 effects, so the dialog treats the selection as invalid
  // and checks every effect.
  TdlgTransitions dialog(QString(29, u'0'), 1500, nullptr);
  ASSERT_EQ(dialog.list()->count(), 30);
  EXPECT_EQ(dialog.selection(), QString(30, u'1'));
  EXPECT_EQ(dialog.durationMs(), 1500);
  auto* slider = dialog.findChild<QSlider*>(QStringLiteral("tbDuration"));
  ASSERT_NE(slider, nullptr);
  slider->setValue(20);
  EXPECT_EQ(dialog.durationMs(), 10000);
  slider->setValue(1);
  EXPECT_EQ(dialog.durationMs(), 500);
  bool durationShown = false;
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    durationShown = durationShown || label->text() == QStringLiteral("0.5 Sec");
  EXPECT_TRUE(durationShown);

  // A valid 30-character string with only position 4 set must come back unchanged.
  QString only(30, u'0');
  only[4] = u'1';
  TdlgTransitions one(only, 3000, nullptr);
  EXPECT_EQ(one.selection(), only);
  EXPECT_EQ(one.durationMs(), 3000);

  for (int i = 0; i < dialog.list()->count(); ++i) dialog.list()->item(i)->setCheckState(Qt::Unchecked);
  dialog.show();
  QString said;
  // Records the text of the message box if one appears, and closes any modal widget, so the click
  // below returns.
  whenModal([&said](QWidget* box) {
    if (auto* message = qobject_cast<QMessageBox*>(box)) said = message->text();
    box->close();
  });
  dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(said, QStringLiteral("You have not selected any transition effects!"));
  EXPECT_TRUE(dialog.isVisible());
  // The result stays Rejected because the refused OK never accepted the dialog.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

}  // namespace
