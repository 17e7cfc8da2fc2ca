#pragma once

#include <QSplashScreen>

// The start-up window: the program's name and a gauge that start-up moves
// forward. GUI thread only.
class TSplash final : public QSplashScreen {
public:
  TSplash();
  void setProgress(int percent);
  int progress() const { return mPercent; }

protected:
  void drawContents(QPainter* painter) override;

private:
  int mPercent = 0;
};
