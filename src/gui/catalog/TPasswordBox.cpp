/*
 * Asks for one password in a modal input dialog with masked echo; the caption serves as both title
 * and label.
 */
#include "TPasswordBox.h"

#include <QInputDialog>
#include <QLineEdit>

namespace TPasswordBox {

std::optional<QString> ask(QWidget* parent, const QString& caption, bool trimmed) {
  QInputDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("PasswordBox"));
  dialog.setWindowTitle(caption);
  dialog.setLabelText(caption);
  dialog.setTextEchoMode(QLineEdit::Password);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Trimming removes leading and trailing whitespace, so "  pw " becomes "pw".
  return trimmed ? dialog.textValue().trimmed() : dialog.textValue();
}

}  // namespace TPasswordBox
