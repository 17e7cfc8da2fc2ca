#pragma once

#include <QDialog>

class QRadioButton;

// The first-start question: the simplified or the standard interface.
// GUI thread only.
class TdlgInterfaceChoice : public QDialog {
  Q_OBJECT
public:
  explicit TdlgInterfaceChoice(QWidget* parent = nullptr);

  bool simpleChosen() const;
  QRadioButton* simpleButton() const { return mSimple; }

  // Shows the dialog; Cancel counts as the standard interface.
  static bool askSimpleInterface(QWidget* parent);

private:
  QRadioButton* mSimple = nullptr;
  QRadioButton* mStandard = nullptr;
};
