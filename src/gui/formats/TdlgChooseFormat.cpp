/*
 * Builds a check-list dialog for one file category with two uses: picking which extension patterns
 * the program handles, or which MIME types the desktop opens with it. The caller picks a mode,
 * fills the list with showFormats or showAssociations, runs the dialog, and then reads
 * checkedPatterns or checkedTypes and uncheckedTypes. Every row keeps its value, a pattern or a
 * MIME type, in kValueRole, which those readers collect. Common formats also keep a note in
 * kInfoRole, shown when the second column is clicked. Add... runs addFormat, which turns typed
 * text into a pattern through addedPattern.
 */
#include "TdlgChooseFormat.h"

#include "common/TPrompter.h"
#include "formats/TFormatRecord.h"
#include "formats/TKnownFormatList.h"
#include "platform/TAssociations.h"

#include <QDialogButtonBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// This is the longest trimmed answer addedPattern accepts, counting a leading * and a trailing ;
// or comma.
constexpr int kMaxAddedLength = 10;
// The second column is used only once some format has a note; clicks in other columns are ignored.
constexpr int kInfoColumn = 1;
constexpr int kValueRole = Qt::UserRole;      // the pattern, or the MIME type
constexpr int kInfoRole = Qt::UserRole + 1;   // the longer note of a format

// "*.a; *.B;" -> {"*.a", "*.b"}, in order, each once.
QStringList patternsOf(const QString& text) {
  // Empty parts, including the one after a trailing ;, are skipped. Unlike the format editor's
  // patternsOf, the result is not sorted.
  QStringList patterns;
  for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
    const QString pattern = part.trimmed().toLower();
    if (!pattern.isEmpty() && !patterns.contains(pattern)) patterns << pattern;
  }
  return patterns;
}

// The product's short name in the texts.
const QString kProduct = QStringLiteral("Q8");

}  // namespace

TdlgChooseFormat::TdlgChooseFormat(Mode mode, VKLType category, TPrompter& prompter, QWidget* parent)
    : QDialog(parent), mCategory(category), mPrompter(prompter) {
  setObjectName(QStringLiteral("dlgChooseFormat"));
  setWindowTitle(tr("Choose Formats"));
  auto* layout = new QVBoxLayout(this);
  mHeading = new QLabel(tr("Please check the formats that you want to be displayed within the program:"), this);
  mHeading->setWordWrap(true);
  layout->addWidget(mHeading);
  mList = new QTreeWidget(this);
  mList->setObjectName(QStringLiteral("lstFormats"));
  mList->setHeaderHidden(true);
  mList->setRootIsDecorated(false);
  mList->setColumnCount(1);
  mList->setMinimumSize(420, 320);
  // Every click reaches showInfo, which acts only on the note column.
  connect(mList, &QTreeWidget::itemClicked, this, &TdlgChooseFormat::showInfo);
  layout->addWidget(mList);
  mNote = new QLabel(tr("(formats that your system does not support are displayed in red)"), this);
  mNote->setWordWrap(true);
  layout->addWidget(mNote);

  auto* row = new QHBoxLayout;
  mAll = new QPushButton(tr("&All"), this);
  mAll->setObjectName(QStringLiteral("btnAll"));
  mAll->setAutoDefault(false);
  // All checks every row; no button clears them again.
  connect(mAll, &QPushButton::clicked, this, [this] {
    for (int n = 0; n < mList->topLevelItemCount(); ++n) mList->topLevelItem(n)->setCheckState(0, Qt::Checked);
  });
  row->addWidget(mAll);
  mAdd = new QPushButton(tr("Add..."), this);
  mAdd->setObjectName(QStringLiteral("btnAdd"));
  mAdd->setAutoDefault(false);
  connect(mAdd, &QPushButton::clicked, this, [this] { (void)addFormat(); });
  row->addWidget(mAdd);
  row->addStretch();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  row->addWidget(buttons);
  layout->addLayout(row);

  // What each category offers: images only what the build shows; Custom
  // anything, launched elsewhere; the rest what the user names too.
  mAdd->setVisible(mode == Mode::Formats && category != VKLType::Image);
  // The texts are replaced after the widgets exist, so each mode and category changes only what
  // differs. The associations mode takes precedence over the category cases.
  if (mode == Mode::Associations) {
    mHeading->setText(tr("Please choose the file types that %1 will be used for display when opening them "
                         "from your desktop")
                          .arg(kProduct));
    mNote->setText(tr("(Only choose formats that %1 can display natively)").arg(kProduct));
  } else if (category == VKLType::Custom) {
    mHeading->setText(tr("Formats in your Custom List will be shown in the file display and can be added to your "
                         "database.  However they will be launched to an external program for viewing"));
    mNote->hide();
  } else if (category == VKLType::Common) {
    mNote->setText(tr("(Some formats may require installation of a browser plug-in)"));
  }
}

QTreeWidgetItem* TdlgChooseFormat::addItem(const QString& value, const QString& text, bool checked) {
  auto* item = new QTreeWidgetItem(mList, QStringList{text});
  // The row is checkable with the tristate flag cleared, so each row is only Checked or Unchecked,
  // the two states that typesIn and checkedPatterns test.
  item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
  item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  item->setData(0, kValueRole, value);
  item->setToolTip(0, text);
  return item;
}

void TdlgChooseFormat::showFormats(const TKnownFormatList& known, const QString& patterns) {
  mList->clear();
  // wanted is used up as known formats claim their patterns; whatever remains afterwards is the
  // user's own additions.
  QStringList wanted = patternsOf(patterns);
  bool anyInfo = false;
  // Only formats of this dialog's category are listed, in the known list's order.
  for (const TFileFormat& format : known.formats()) {
    if (format.category != mCategory) continue;
    // With no description the text is the extension followed by " File"; otherwise it is
    // "Description (extension)".
    const QString text = format.description.isEmpty()
                             ? format.extension + tr(" File")
                             : QStringLiteral("%1 (%2)").arg(format.description, format.extension);
    // removeAll returns how many copies it removed, so a format is checked exactly when the field
    // named it. The comparison is exact against the lower-cased field patterns.
    QTreeWidgetItem* item = addItem(format.extension, text, wanted.removeAll(format.extension) > 0);
    if (!format.supported) {
      QFont font = item->font(0);
      font.setItalic(true);
      item->setFont(0, font);
      item->setForeground(0, Qt::red);
    }
    // Notes are looked up only for Common, so no other category ever gets the More Info column.
    const QString info = mCategory == VKLType::Common ? known.formatInfo(format.extension) : QString();
    if (!info.isEmpty()) {
      anyInfo = true;
      item->setData(0, kInfoRole, info);
      item->setText(kInfoColumn, tr("More Info"));
      QFont link = item->font(kInfoColumn);
      link.setUnderline(true);
      item->setFont(kInfoColumn, link);
      item->setForeground(kInfoColumn, Qt::blue);
    }
  }
  // The user's own additions stay.
  for (const QString& pattern : wanted) addItem(pattern, tr("%1 Files").arg(pattern.toUpper()), true);
  // The second column is added only when a note exists. The first column then stretches, and the
  // link column fits its text.
  if (anyInfo) {
    mList->setColumnCount(2);
    mList->header()->setStretchLastSection(false);
    mList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    mList->header()->setSectionResizeMode(kInfoColumn, QHeaderView::ResizeToContents);
  }
}

bool TdlgChooseFormat::showAssociations(const QString& patterns) {
  mList->clear();
  const QMimeDatabase mimes;
  // Types in ownedTypes start checked and bold, and their handler is labelled Previously rather
  // than Currently.
  const QStringList owned = TAssociations::ownedTypes();
  // One row per MIME type, with every pattern that has it.
  QStringList types;
  QHash<QString, QStringList> patternsOfType;
  for (const QString& pattern : patternsOf(patterns)) {
    // Only the first MIME type of a pattern counts, and patterns without one are dropped. Example:
    // if *.jpg and *.jpeg give the same first type, they share one row starting "*.JPG, *.JPEG"
    // followed by the type's comment.
    const QStringList found = TAssociations::mimeTypesOf(pattern);
    if (found.isEmpty()) continue;
    if (!types.contains(found.first())) types << found.first();
    patternsOfType[found.first()] << pattern.toUpper();
  }
  for (const QString& type : types) {
    const bool ours = owned.contains(type);
    QStringList handlers = TAssociations::defaultHandlers(type);
    // The program's own desktop id is removed, so the handler shown is another application, or
    // None when no other is set.
    handlers.removeAll(TAssociations::desktopId());
    const QString handler = handlers.isEmpty() ? tr("None") : TAssociations::applicationName(handlers.first());
    const QString state = ours ? tr("  (Previously: %1)").arg(handler) : tr("  (Currently: %1)").arg(handler);
    QTreeWidgetItem* item = addItem(type,
                                    QStringLiteral("%1 %2%3").arg(patternsOfType.value(type).join(QStringLiteral(", ")),
                                                                  mimes.mimeTypeForName(type).comment(), state),
                                    ours);
    if (ours) {
      QFont font = item->font(0);
      font.setBold(true);
      item->setFont(0, font);
    }
  }
  return !types.isEmpty();
}

void TdlgChooseFormat::showInfo(QTreeWidgetItem* item, int column) {
  if (!item || column != kInfoColumn) return;
  const QString info = item->data(0, kInfoRole).toString();
  // Notes mark line breaks with ^, which are turned into new lines before showing; rows without a
  // note do nothing.
  if (!info.isEmpty()) mPrompter.information(QString(info).replace(u'^', u'\n'), windowTitle());
}

QString TdlgChooseFormat::checkedPatterns() const {
  QString patterns;
  for (int n = 0; n < mList->topLevelItemCount(); ++n) {
    const QTreeWidgetItem* item = mList->topLevelItem(n);
    // Each checked value gets a trailing ;, as in "*.gif;*.png;". With nothing checked the result
    // is an empty string.
    if (item->checkState(0) == Qt::Checked) patterns += item->data(0, kValueRole).toString() + u';';
  }
  return patterns;
}

QStringList TdlgChooseFormat::typesIn(Qt::CheckState state) const {
  QStringList types;
  for (int n = 0; n < mList->topLevelItemCount(); ++n) {
    const QTreeWidgetItem* item = mList->topLevelItem(n);
    // The value role holds patterns in the formats mode, so there these lists hold patterns rather
    // than MIME types.
    if (item->checkState(0) == state) types << item->data(0, kValueRole).toString();
  }
  return types;
}

QStringList TdlgChooseFormat::checkedTypes() const { return typesIn(Qt::Checked); }
QStringList TdlgChooseFormat::uncheckedTypes() const { return typesIn(Qt::Unchecked); }

TStatus TdlgChooseFormat::addedPattern(const QString& answer, QString& pattern) {
  // Example: " *.TIFF; " trims and lowers to "*.tiff;", loses the ;, fits as 7 characters, drops
  // the *, keeps its dot, and ends as "*.tiff".
  pattern = answer.trimmed().toLower();
  if (pattern.endsWith(u';') || pattern.endsWith(u',')) pattern.chop(1);
  // An empty answer, or a lone ; or comma, is accepted with an empty pattern, which addFormat
  // treats as nothing to add.
  if (pattern.isEmpty()) return TStatus::ok();
  // The limit counts what the user typed, before the * is removed or a dot is added: "*.abcdefgh"
  // (10) fits, while "*.abcdefghi" (11) does not.
  const bool fits = answer.trimmed().size() <= kMaxAddedLength;
  if (pattern.startsWith(u'*')) pattern.remove(0, 1);
  if (!pattern.startsWith(u'.')) pattern.prepend(u'.');
  // One extension: no wildcard after the start, no second dot, at least one
  // character after the dot, nothing that would break the stored list.
  const bool valid = fits && !pattern.contains(u'*') && pattern.lastIndexOf(u'.') == 0 && pattern.size() >= 2 &&
                     !pattern.contains(u'/') &&
                     !pattern.contains(QLatin1Char(' ')) && TFormatRecord::checkUserExtension(pattern);
  // The * goes back on before the result is used, and an invalid pattern is cleared so the caller
  // never keeps it. Example: "tar.gz" becomes ".tar.gz", whose last dot is not at index 0, so it
  // is Invalid.
  pattern.prepend(u'*');
  if (!valid) {
    pattern.clear();
    return TStatus::invalid(tr("You did not enter a valid file extension!"));
  }
  return TStatus::ok();
}

bool TdlgChooseFormat::addFormat() {
  QString note;
  // Only Video, Sound, Text and Common get a leading hint; other categories see just the request.
  switch (mCategory) {
    case VKLType::Video:
    case VKLType::Sound:
      note = tr("You can add support for any format that your media player can play.  ");
      break;
    case VKLType::Text:
      note = tr("Specify any formats which you would like displayed as text.  ");
      break;
    case VKLType::Common:
      note = tr("You can add support for any format which the web pane can show.  ");
      break;
    default:
      break;
  }
  const QString answer = mPrompter.askText(note + tr("Please enter the extension to add (e.g. *.ABC)"),
                                           tr("Add New Format"));
  QString pattern;
  if (const TStatus added = addedPattern(answer, pattern); !added) {
    mPrompter.warning(added.message());
    return false;
  }
  // An empty pattern means nothing was entered, so the list stays as it was.
  if (pattern.isEmpty()) return false;
  // A pattern already listed is checked and selected instead of being added twice; the match is
  // exact against the stored values.
  for (int n = 0; n < mList->topLevelItemCount(); ++n) {
    QTreeWidgetItem* item = mList->topLevelItem(n);
    if (item->data(0, kValueRole).toString() == pattern) {
      item->setCheckState(0, Qt::Checked);
      mList->setCurrentItem(item);
      return true;
    }
  }
  // A new pattern is listed checked and selected, with its text in upper case, as in "*.ABC
  // Files".
  mList->setCurrentItem(addItem(pattern, tr("%1 Files").arg(pattern.toUpper()), true));
  return true;
}
