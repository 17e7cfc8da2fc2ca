/*
 * update stores the new state, has the front end draw it and process input, then reports whether a
 * cancel was requested. step and cancelled reuse that path, and hide resets both the state and the
 * request.
 */
#include "TProgress.h"

#include <algorithm>

int TProgress::State::percent() const {
  if (maximum <= 0) return 0;
  const qint64 p = std::clamp<qint64>(position, 0, maximum);
  return static_cast<int>(p * 100 / maximum);
}

bool TProgress::update(const QString& title, const QString& message, qint64 position,
                       qint64 maximum, Animation animation) {
  mState.title = title;
  mState.message = message;
  mState.animation = animation;
  mState.maximum = maximum;
  // A negative position counts one step on from the last: -1 after 4 shows 5.
  mState.position = position < 0 ? mState.position + 1 : position;
  mState.visible = true;
  render(mState);
  poll();
  return !mCancelled.load();
}

bool TProgress::step(const QString& message) {
  return update(mState.title, message.isNull() ? mState.message : message, -1, mState.maximum,
                mState.animation);
}

bool TProgress::cancelled() {
  poll();
  return mCancelled.load();
}

void TProgress::hide() {
  if (mState.visible) close();
  mState = State{};
  mCancelled.store(false);
}
