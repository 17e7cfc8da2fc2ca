/*
 * Builds and runs the overwrite question for one clash between an existing file and an arriving
 * one. ask() fills the labels, name fields and previews through fill(), runs the dialog modally
 * and returns mAnswer. Each answer button goes through finish(), which checks a typed rename with
 * acceptName() before the dialog closes. mAnswer is reset on every fill, so one dialog object can
 * be asked again for each clash. mSuggestedBase keeps the offered name so that "All" stays enabled
 * only while that name is untouched.
 */
#include "TdlgOverwrite.h"

#include "common/TPrompter.h"
#include "thumbs/TThumbnailMaker.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace {

// Side of the square each preview thumbnail is asked for, and the minimum size of both preview
// labels.
constexpr int kPreviewEdge = 128;

// Name without extension and extension without dot ("a.b.jpg" -> "a.b", "jpg").
std::pair<QString, QString> splitName(const QString& name) {
  // The last dot splits, so only the final extension is taken. A dot at index 0 or no dot gives
  // the whole name and an empty extension: ".profile" gives (".profile", ""), and "a." gives ("a",
  // "").
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot <= 0) return {name, QString()};
  return {name.left(dot), name.mid(dot + 1)};
}

// Text under each file name: the size and the short-format modification time, plus a dimensions
// line when an image reader recognises the file. A path that does not exist shows "Unknown"
// instead.
QString details(const QString& fullName) {
  const QFileInfo info(fullName);
  if (!info.exists()) return QObject::tr("Unknown");
  QString text = QLocale().formattedDataSize(info.size()) + QStringLiteral(", ") +
                 QLocale().toString(info.lastModified(), QLocale::ShortFormat);
  // A reader that cannot read the file, or reports an invalid size, adds nothing, so non-images
  // get only the first line.
  const QImageReader reader(fullName);
  if (reader.canRead() && reader.size().isValid())
    text += u'\n' + QObject::tr("Dimensions: ") +
            QStringLiteral("%1 x %2").arg(reader.size().width()).arg(reader.size().height());
  return text;
}

// Shows or hides one preview label. When it is shown, the thumbnail maker is asked for an image
// within a kPreviewEdge square, and a text notice is shown when no image comes back.
void preview(QLabel* label, const QString& fullName, bool show) {
  label->setVisible(show);
  if (!show) return;
  const QImage image = TThumbnailMaker::make(fullName, QSize(kPreviewEdge, kPreviewEdge));
  if (image.isNull()) {
    label->setPixmap({});
    label->setText(QObject::tr("Preview Not Available"));
  } else {
    label->setPixmap(QPixmap::fromImage(image));
  }
}

}  // namespace

// Builds two columns, with the existing file on the left and the arriving file on the right, then
// the preview switch, the rename row and the answer buttons. The labels stay empty until fill()
// runs.
TdlgOverwrite::TdlgOverwrite(TPrompter& prompter, bool showPreview, QWidget* parent)
    : QDialog(parent), mPrompter(prompter) {
  setObjectName(QStringLiteral("dlgOverwrite"));
  setWindowTitle(tr("Overwrite Confirmation"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // Lays out one column: row 0 is the heading, row 1 the selectable wrapped name, row 2 the
  // details and row 3 the preview. The new labels are written back through the reference
  // parameters into the members.
  const auto side = [&](int column, const QString& heading, QLabel*& name, QLabel*& info, QLabel*& picture) {
    grid->addWidget(new QLabel(heading, this), 0, column);
    name = new QLabel(this);
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    name->setWordWrap(true);
    grid->addWidget(name, 1, column);
    info = new QLabel(this);
    grid->addWidget(info, 2, column);
    picture = new QLabel(this);
    picture->setMinimumSize(kPreviewEdge, kPreviewEdge);
    picture->setAlignment(Qt::AlignCenter);
    grid->addWidget(picture, 3, column);
  };
  side(0, tr("Are you sure you want to replace the file:"), mExisting, mExistingDetails, mExistingPreview);
  side(1, tr("With the file:"), mSource, mSourceDetails, mSourcePreview);
  layout->addLayout(grid);
  mPreview = new QCheckBox(tr("Show preview of images"), this);
  mPreview->setObjectName(QStringLiteral("chkShowPreview"));
  mPreview->setChecked(showPreview);
  layout->addWidget(mPreview);
  // Toggling the switch redraws both previews of the current question at once.
  connect(mPreview, &QCheckBox::toggled, this, &TdlgOverwrite::updatePreviews);

  auto* rename = new QHBoxLayout;
  mRename = new QCheckBox(tr("Rename the file to.."), this);
  mRename->setObjectName(QStringLiteral("chkRename"));
  mName = new QLineEdit(this);
  mName->setObjectName(QStringLiteral("edtNewName"));
  mExtension = new QLineEdit(this);
  mExtension->setObjectName(QStringLiteral("edtExtension"));
  mExtension->setMaximumWidth(80);
  mExtension->setToolTip(tr("This is the extension for the new file name, you should not change this"));
  rename->addWidget(mRename);
  rename->addWidget(mName, 1);
  rename->addWidget(new QLabel(QStringLiteral("."), this));
  rename->addWidget(mExtension);
  layout->addLayout(rename);
  // Typing in the name field ticks Rename by itself, so an edited name is not ignored.
  connect(mName, &QLineEdit::textEdited, this, [this] {
    mRename->setChecked(true);
    // "All" renames every clash by the default pattern: not with a typed name.
    mAll->setEnabled(mName->text() == mSuggestedBase);
  });

  auto* buttons = new QDialogButtonBox(this);
  // ActionRole buttons do not trigger the box's accepted or rejected signals, so each button
  // closes the dialog only through finish() with its own kind.
  const auto button = [&](const QString& text, const char* name, TOverwriteAnswer::Kind kind) {
    auto* b = buttons->addButton(text, QDialogButtonBox::ActionRole);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, [this, kind] { finish(kind); });
    return b;
  };
  // The safe answer is the default: Enter keeps the file that is there.
  for (auto [text, name, kind] : {std::tuple{tr("&Yes"), "btnYes", TOverwriteAnswer::Kind::Overwrite},
                                  std::tuple{tr("&All"), "btnAll", TOverwriteAnswer::Kind::OverwriteAll},
                                  std::tuple{tr("No to All"), "btnNoToAll", TOverwriteAnswer::Kind::SkipAll},
                                  std::tuple{tr("&Cancel"), "btnCancel", TOverwriteAnswer::Kind::Cancel}}) {
    // Auto-default is off on each of these buttons, so focus landing on one does not make it the
    // Enter button. The All button is kept so the name edit can disable it.
    QPushButton* made = button(text, name, kind);
    made->setAutoDefault(false);
    if (kind == TOverwriteAnswer::Kind::OverwriteAll) mAll = made;
  }
  button(tr("&No"), "btnNo", TOverwriteAnswer::Kind::Skip)->setDefault(true);
  layout->addWidget(buttons);
}

bool TdlgOverwrite::showPreview() const {
  return mPreview->isChecked();
}

// Resets the dialog for a new clash. It stores the question, clears the previous answer, and shows
// elided paths with the full paths in tooltips. It offers the suggested name, or the existing
// file's name when none is suggested, split into base and extension. Rename starts unticked and
// All enabled on every call, so nothing carries over from an earlier clash.
void TdlgOverwrite::fill(const TOverwriteQuestion& question) {
  mQuestion = question;
  mAnswer = {};
  // Paths wider than 300 pixels in the dialog's font are cut in the middle, so both ends stay
  // visible.
  const auto shorten = [this](const QString& text) {
    return fontMetrics().elidedText(text, Qt::ElideMiddle, 300);
  };
  mExisting->setText(shorten(question.existing));
  mExisting->setToolTip(question.existing);
  mExistingDetails->setText(details(question.existing));
  mSource->setText(shorten(question.source));
  mSource->setToolTip(question.source);
  mSourceDetails->setText(details(question.source));
  const auto [base, extension] =
      splitName(QFileInfo(question.suggested.isEmpty() ? question.existing : question.suggested).fileName());
  mSuggestedBase = base;
  mName->setText(base);
  mExtension->setText(extension);
  mRename->setChecked(false);
  mAll->setEnabled(true);
  updatePreviews();
}

void TdlgOverwrite::updatePreviews() {
  preview(mExistingPreview, mQuestion.existing, mPreview->isChecked());
  preview(mSourcePreview, mQuestion.source, mPreview->isChecked());
}

// Any close other than accept(), such as Escape or the window's close button, counts as Cancel.
// Otherwise finish() has already set mAnswer.
TOverwriteAnswer TdlgOverwrite::ask(const TOverwriteQuestion& question) {
  fill(question);
  if (exec() != QDialog::Accepted) return {TOverwriteAnswer::Kind::Cancel, {}};
  return mAnswer;
}

// Refuses an empty name, and a name or extension with a slash, or a name that is "." or "..". A
// changed extension needs a Yes to go on. A name equal to the existing file's leaves newName
// empty. A name held by another file, or by a symlink even if dangling, is refused.
bool TdlgOverwrite::acceptName() {
  const QString name = mName->text();
  if (name.isEmpty()) {
    mPrompter.warning(tr("Please enter a new file name into the space provided"));
    return false;
  }
  if (name.contains(u'/') || mExtension->text().contains(u'/') || name == u"." || name == u"..") {
    mPrompter.warning(tr("%1 is not a name of one file (no \"/\", \".\" or \"..\")").arg(name));
    return false;
  }
  // The extension is compared with the existing file's, not the suggested one's, so a suggestion
  // with another extension also asks.
  const QString original = splitName(QFileInfo(mQuestion.existing).fileName()).second;
  if (mExtension->text() != original &&
      mPrompter.confirm(
          tr("Are you sure you want to change the file extension.  This will make it unusable by %1 and "
             "other programs")
              .arg(QStringLiteral("Tallyframe"))) != TModalResult::Yes)
    return false;
  // Takes the folder part up to and including the last slash; with no slash it is empty. For
  // example, "/a/b.jpg" with name "c" and extension "png" gives "/a/c.png".
  const QString folder = mQuestion.existing.left(mQuestion.existing.lastIndexOf(u'/') + 1);
  const QString full = folder + name + (mExtension->text().isEmpty() ? QString() : u'.' + mExtension->text());
  if (full == mQuestion.existing) return true;  // the same name: overwrite
  // isSymLink catches a link whose target is gone, which exists() reports as absent.
  if (QFileInfo::exists(full) || QFileInfo(full).isSymLink()) {
    mPrompter.warning(tr("A file already exists by the name, %1.  Please enter a new name.").arg(full));
    return false;
  }
  mAnswer.newName = full;
  return true;
}

// Turns a button into the answer. Yes and All with Rename ticked must first pass acceptName(); if
// it refuses, the dialog stays open. A new name turns the kind into Rename or RenameAll, while the
// same name keeps it an overwrite. Cancel rejects and every other kind accepts.
void TdlgOverwrite::finish(TOverwriteAnswer::Kind kind) {
  using Kind = TOverwriteAnswer::Kind;
  // Set before acceptName(), because that method writes newName into it.
  mAnswer = {kind, {}};
  if ((kind == Kind::Overwrite || kind == Kind::OverwriteAll) && mRename->isChecked()) {
    if (!acceptName()) return;
    if (!mAnswer.newName.isEmpty())
      mAnswer.kind = kind == Kind::OverwriteAll ? Kind::RenameAll : Kind::Rename;
  }
  if (kind == Kind::Cancel) {
    reject();
    return;
  }
  accept();
}
