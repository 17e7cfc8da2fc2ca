/*
 * Makes the shared editable delimiter box and reads its single character back, falling back to
 * "#".
 */
#include "TDelimiterBox.h"

#include <QLineEdit>

namespace TDelimiterBox {

QComboBox* make(const QString& delimiter, const char* name) {
  auto* box = new QComboBox;
  box->setObjectName(QString::fromLatin1(name));
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->addItems({QStringLiteral("#"), QStringLiteral(","), QStringLiteral("Tab"), QStringLiteral("|")});
  box->lineEdit()->setMaxLength(1);
  // A tab is shown as "T"; any value not one character long, such as "ab", starts as "#".
  const QString shown = delimiter == u"\t" ? QStringLiteral("T") : delimiter;
  box->setEditText(shown.size() == 1 ? shown : QStringLiteral("#"));
  // Picking "Tab" from the list shows "T", the tab's letter.
  QObject::connect(box, &QComboBox::textActivated, box, [box](const QString& text) {
    if (text == u"Tab") box->setEditText(QStringLiteral("T"));
  });
  return box;
}

QString text(const QComboBox* box) {
  // Only the first character counts, and callers must read "T" as a tab.
  const QString typed = box->currentText().left(1);
  return typed.isEmpty() ? QStringLiteral("#") : typed;
}

}  // namespace TDelimiterBox
