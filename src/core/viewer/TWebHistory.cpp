/*
 * add() puts a new address on top, trims the list to kMaxItems and resets the position to the top;
 * back() and next() step through it.
 */
#include "TWebHistory.h"

void TWebHistory::add(const QString& address) {
  if (address.isEmpty()) return;
  if (mItems.value(0) != address) mItems.prepend(address);
  while (mItems.size() > kMaxItems) mItems.removeLast();
  mPosition = 0;
}

QString TWebHistory::back() {
  if (!canGoBack()) return {};
  return mItems.at(++mPosition);
}

QString TWebHistory::next() {
  if (!canGoNext()) return {};
  return mItems.at(--mPosition);
}
