/*
 * Draws the start-up window: a 420 by 180 picture with the program's title and the application
 * version, and over it a bar filled in proportion to the stored percentage. setProgress clamps the
 * value, repaints at once and runs pending non-input events, so the bar moves while start-up keeps
 * the event loop busy.
 */
#include "TSplash.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace {

QPixmap background() {
  QPixmap pixmap(420, 180);
  pixmap.fill(QColor(0x2b, 0x3a, 0x4a));
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::white);
  QFont title = p.font();
  title.setPointSize(20);
  title.setBold(true);
  p.setFont(title);
  p.drawText(QRect(0, 40, 420, 50), Qt::AlignCenter, QStringLiteral("Tallyframe Manager"));
  QFont small = p.font();
  small.setPointSize(9);
  small.setBold(false);
  p.setFont(small);
  p.drawText(QRect(0, 90, 420, 24), Qt::AlignCenter, QApplication::applicationVersion());
  return pixmap;
}

}  // namespace

TSplash::TSplash() : QSplashScreen(background()) {}

void TSplash::setProgress(int percent) {
  mPercent = std::clamp(percent, 0, 100);
  repaint();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TSplash::drawContents(QPainter* painter) {
  const QRect bar(40, 140, 340, 10);
  painter->setPen(QColor(0x8a, 0x9b, 0xad));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(bar);
  // The right edge moves in by the unfilled share: at 25% it moves in by 339*75/100 = 254, leaving
  // 85 pixels filled.
  painter->fillRect(bar.adjusted(1, 1, -(bar.width() - 1) * (100 - mPercent) / 100, 0), QColor(0x6f, 0xc2, 0x76));
}
