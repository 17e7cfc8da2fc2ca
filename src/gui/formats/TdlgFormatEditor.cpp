#include "TdlgFormatEditor.h"

#include "formats/TFormatRecord.h"
#include "formats/TFormatRegistry.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

// "*.JPG; *.png;;" -> {"*.jpg", "*.png"}: lower case, no blanks, no doubles, sorted.
QStringList patternsOf(const QString& text) {
  QStringList patterns;
  for (QString pattern : text.split(u';', Qt::SkipEmptyParts)) {
    pattern = pattern.trimmed().toLower();
    if (!pattern.isEmpty() && !patterns.contains(pattern)) patterns << pattern;
  }
  patterns.sort();
  return patterns;
}

}  // namespace

TdlgFormatEditor::TdlgFormatEditor(TFormatRegistry& formats, QWidget* parent) : QDialog(parent), mFormats(formats) {
  setObjectName(QStringLiteral("dlgFormatEditor"));
  setWindowTitle(tr("Supported Formats"));
  auto* layout = new QVBoxLayout(this);
  auto* note = new QLabel(tr("The extensions of each kind of file, separated by \";\" (for example *.jpg;*.png). "
                             "An empty line switches the kind off."),
                          this);
  note->setWordWrap(true);
  layout->addWidget(note);
  auto* form = new QFormLayout;
  for (int n = 0; n < kFormatCategoryCount; ++n) {
    const auto category = static_cast<VKLType>(n);
    auto* edit = new QLineEdit(mFormats.GetFormatRecordbyVKLType(category).extensions, this);
    edit->setObjectName(QStringLiteral("edtFormats%1").arg(n));
    if (category == VKLType::Other) {
      edit->setToolTip(tr("*.* adds every file no other kind claims; empty switches it off"));
    }
    form->addRow(GetVKLTypeName(category, true) + u':', edit);
    mEdits[static_cast<size_t>(n)] = edit;
  }
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TdlgFormatEditor::applyAndAccept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(560, sizeHint().height());
}

bool TdlgFormatEditor::applyAndAccept() {
  std::array<QStringList, kFormatCategoryCount> lists;
  for (int n = 0; n < kFormatCategoryCount; ++n) {
    lists[static_cast<size_t>(n)] = patternsOf(mEdits[static_cast<size_t>(n)]->text());
    if (static_cast<VKLType>(n) == VKLType::Other) continue;
    for (const QString& pattern : lists[static_cast<size_t>(n)]) {
      const TStatus checked = TFormatRecord::checkUserExtension(pattern);
      if (!checked || !pattern.startsWith(QLatin1String("*."))) {
        QMessageBox::warning(this, windowTitle(),
                             checked ? tr("%1 is not an extension pattern such as *.jpg.").arg(pattern)
                                     : checked.message());
        mEdits[static_cast<size_t>(n)]->setFocus();
        return false;
      }
    }
  }
  for (int n = 0; n < kFormatCategoryCount; ++n) {
    const auto category = static_cast<VKLType>(n);
    TFormatRecord record = mFormats.GetFormatRecordbyVKLType(category);
    const QStringList& patterns = lists[static_cast<size_t>(n)];
    record.extensions = patterns.isEmpty() ? QString() : patterns.join(u';') + u';';
    if (category == VKLType::Other) record.extensions = patterns.isEmpty() ? QString() : QStringLiteral("*.*");
    mFormats.setFormatRecord(category, record);
  }
  accept();
  return true;
}
