/*
 * Collects the print choices (orientation, centring, margins, labels, copies, current or selected
 * files) and renders given files onto a paged device in print(). print() first reads every file
 * into memory: pictures through an image reader that applies the file's own rotation, and files
 * whose vklFileType is 2 as UTF-8 text. Files that yield nothing are named in the result. It then
 * loops over copies and pages, splitting each page into an optional name band at the top, an
 * optional description band at the bottom and the remaining area for the picture or text. The
 * widgets are read at print time, so print() uses whatever the user last chose.
 */
#include "TdlgPrintImage.h"

#include "TNamedWidgets.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QImageReader>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextDocument>

using TNamedWidgets::named;

namespace {

// The largest font (from 100 points down to 7) at which text fits the band.
QFont fittingFont(QPainter& painter, const QString& text, const QRect& band, bool wrap) {
  // The loop stops at the first size, counting down from 100, that fits both width and height. If
  // none fits, the font stays at 7 points and the text may overflow the band. Measuring with the
  // device's metrics makes the sizes match the printer's resolution rather than the screen's.
  QFont font(QStringLiteral("DejaVu Sans"));
  for (int size = 100; size >= 7; --size) {
    font.setPointSize(size);
    // The measuring rectangle is the band's width by 100000, so the wrapped text is never cut
    // short; its full height is then compared with the band's real height.
    const QRect needed =
        QFontMetrics(font, painter.device())
            .boundingRect(QRect(0, 0, band.width(), 100000), (wrap ? Qt::TextWordWrap : 0), text);
    if (needed.width() <= band.width() && needed.height() <= band.height()) break;
  }
  return font;
}

}  // namespace

// Builds the form top to bottom. Auto orientation starts checked, both margins start at 3 % within
// 0–20 %, copies range over 1–999, and the radio pair starts on the current file.
TdlgPrintImage::TdlgPrintImage(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgPrintImage"));
  setWindowTitle(tr("Print Image"));
  auto* form = new QFormLayout(this);
  orientation =
      named(new QCheckBox(tr("Automatically choose best orientation for printing")), "chkOrientation");
  orientation->setChecked(true);
  center = named(new QCheckBox(tr("Center Image within Page")), "chkCenter");
  form->addRow(orientation);
  form->addRow(center);
  marginX = named(new QSpinBox, "spnMarginX");
  marginY = named(new QSpinBox, "spnMarginY");
  for (QSpinBox* box : {marginX, marginY}) {
    box->setRange(0, 20);
    box->setValue(3);
    box->setSuffix(QStringLiteral(" %"));
  }
  form->addRow(tr("Horizontal:"), marginX);
  form->addRow(tr("Vertical:"), marginY);
  nameAndDescription =
      named(new QCheckBox(tr("Print the name and description of the file")), "chkNameDescription");
  form->addRow(nameAndDescription);
  copiesBox = named(new QSpinBox, "spnCopies");
  copiesBox->setRange(1, 999);
  form->addRow(tr("Number of copies:"), copiesBox);
  current = named(new QRadioButton(tr("Print the Current File")), "rdbCurrent");
  selected = named(new QRadioButton(tr("Print the selected files")), "rdbSelected");
  current->setChecked(true);
  form->addRow(tr("What would you like to print?"), current);
  form->addRow(QString(), selected);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

// Without a selection the "selected" choice is disabled and the current file is forced, so a
// choice left over from an earlier opening cannot stay checked.
void TdlgPrintImage::prepare(bool haveSelection) {
  selected->setEnabled(haveSelection);
  if (!haveSelection) current->setChecked(true);
}

bool TdlgPrintImage::selectedOnly() const {
  return selected->isChecked();
}
int TdlgPrintImage::copies() const {
  return copiesBox->value();
}

// Returns true even when no file could be read and nothing was printed. It returns false only when
// the painter cannot begin, a new page cannot be made, or the painter fails to end.
bool TdlgPrintImage::print(const QList<TOutputItem>& files, QPagedPaintDevice& device,
                           TResult& result) const {
  // Each file is read before the job starts, so a job never holds only blank pages.
  struct TPage {
    const TOutputItem* item;
    QImage picture;
    QString text;
  };
  QList<TPage> pages;
  for (const TOutputItem& item : files) {
    // item points into files, which outlives pages because both live only for this call.
    TPage page{&item, {}, {}};
    if (item.isImage()) {
      QImageReader reader(item.file);
      reader.setAutoTransform(true);
      page.picture = reader.read();
    } else if (item.vklFileType == 2) {
      QFile file(item.file);
      // At most 4 MiB is read. A file that fails to open leaves text null, so it ends up in
      // skipped below.
      if (file.open(QIODevice::ReadOnly)) page.text = QString::fromUtf8(file.read(4 * 1024 * 1024));
    }
    // A picture that failed to decode, or a file of any other type, is named in result.skipped and
    // gets no page.
    if (page.picture.isNull() && page.text.isNull()) {
      result.skipped.append(item.name);
      continue;
    }
    pages.append(page);
  }
  // Nothing readable: no page is started and the device is left untouched.
  if (pages.isEmpty()) return true;
  // The orientation comes only from the first page's picture and is set before painting begins, so
  // it holds for the whole job. For example, 3000×2000 gives Landscape and a square picture gives
  // Portrait. A text first page leaves the device's orientation as it was.
  if (orientation->isChecked() && !pages.first().picture.isNull())
    device.setPageOrientation(pages.first().picture.width() > pages.first().picture.height()
                                  ? QPageLayout::Landscape
                                  : QPageLayout::Portrait);
  QPainter painter;
  if (!painter.begin(&device)) return false;
  bool first = true;
  // Copies repeat the whole set in order: 2 copies of A,B print A,B,A,B. first makes newPage() run
  // only between pages, never before the first one.
  for (int copy = 0; copy < copies(); ++copy) {
    for (const TPage& page : pages) {
      if (!first && !device.newPage()) {
        painter.end();
        return false;
      }
      first = false;
      const int w = device.width();
      const int h = device.height();
      // Margins are a percentage of each side, in device pixels. With w = 4960 and 3 %, mx = 148
      // and the area is 4960 − 296 = 4664 wide.
      const int mx = w * marginX->value() / 100;
      const int my = h * marginY->value() / 100;
      QRect area(mx, my, w - 2 * mx, h - 2 * my);
      const bool labels = nameAndDescription->isChecked();
      if (labels) {
        // The name band is 4 % of the full page height and spans the area's width. Its font is
        // fitted without wrapping, and the area then starts just below the band.
        const QRect nameBand(area.left(), area.top(), area.width(), h * 4 / 100);
        painter.setFont(fittingFont(painter, page.item->name, nameBand, false));
        painter.drawText(nameBand, Qt::AlignCenter, page.item->name);
        area.setTop(nameBand.bottom() + 1);
        const QString description = page.item->description.trimmed();
        if (!description.isEmpty()) {
          QFont small(QStringLiteral("DejaVu Sans"), 7);
          // The band needs the wrapped height at 7 pt plus 8 %, clamped between 6 % and half of
          // the page height. With h = 7000, a need of 200 becomes 420 and a need of 5000 becomes
          // 3500. The font is then fitted into the band, so it may come out larger than 7 pt.
          const int needed = QFontMetrics(small, painter.device())
                                 .boundingRect(QRect(0, 0, area.width(), h), Qt::TextWordWrap, description)
                                 .height() *
                             108 / 100;
          const int band = std::min(std::max(needed, h * 6 / 100), h / 2);
          const QRect descriptionBand(area.left(), area.bottom() - band + 1, area.width(), band);
          painter.setFont(fittingFont(painter, description, descriptionBand, true));
          painter.drawText(descriptionBand, Qt::AlignCenter | Qt::TextWordWrap, description);
          area.setBottom(descriptionBand.top() - 1);
        }
      }
      if (!page.picture.isNull()) {
        // The picture is scaled to fit the area while keeping its aspect, enlarging it if it is
        // small. For example, 3000×2000 into 4664×6000 gives 4664×3109. It sits at the area's
        // top-left, or in its centre when centring is checked.
        QRect target(QPoint(0, 0), page.picture.size().scaled(area.size(), Qt::KeepAspectRatio));
        target.moveTopLeft(area.topLeft());
        if (center->isChecked()) target.moveCenter(area.center());
        painter.drawImage(target, page.picture);
      } else {
        // Text is laid out in 9 pt monospace with the area as its page. drawContents clips to the
        // area, so only the text that fits on one page prints.
        QTextDocument document;
        document.setPlainText(page.text);
        document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans Mono"), 9));
        document.setPageSize(area.size());
        painter.save();
        // Translating moves the document's origin to the area. save/restore keeps this shift from
        // carrying into later pages.
        painter.translate(area.topLeft());
        document.drawContents(&painter, QRect(QPoint(0, 0), area.size()));
        painter.restore();
      }
      // printed counts pages, so it is the number of readable files times the number of copies.
      ++result.printed;
    }
  }
  // A failure to finish the job is reported as false even after every page was drawn.
  return painter.end();
}
