#pragma once

#include <QString>
#include <QStringList>

// The web tool bar's address history: the addresses gone to, newest first,
// at most kMaxItems, and the position Back and Next move through (0: the
// newest). Going to the address already on top keeps one item; one further
// down gets a second copy on top.
class TWebHistory {
 public:
  static constexpr int kMaxItems = 30;

  void add(const QString& address);
  const QStringList& items() const { return mItems; }
  int position() const { return mPosition; }

  bool canGoBack() const { return mPosition + 1 < mItems.size(); }
  bool canGoNext() const { return mPosition > 0; }
  // The older (Back) or newer (Next) item, the position moved to it; empty
  // when there is none.
  QString back();
  QString next();

 private:
  QStringList mItems;
  int mPosition = 0;
};
