#pragma once

#include <QString>

#include <atomic>

// Progress of a long operation, and the user's wish to cancel it.
//
// The window appears at the first update(). A negative position advances one
// step; a maximum of kNoBar shows only the message. update() returns false once
// a cancel was requested and confirmed; hide() closes the window and clears the
// request. Core loops call update() between items and stop when it returns false.
//
// update() and hide() are called by the thread that runs the operation;
// requestCancel() may be called from any thread.
class TProgress {
public:
  static constexpr qint64 kNoBar = -10;
  enum class Animation { None, Search, Copy, Delete, Scan };

  struct State {
    QString title;
    QString message;
    Animation animation = Animation::None;
    qint64 position = 0;
    qint64 maximum = 0;
    bool visible = false;
    int percent() const;
  };

  virtual ~TProgress() = default;

  bool update(const QString& title, const QString& message, qint64 position, qint64 maximum,
              Animation animation = Animation::None);
  // Advances one step and keeps title and maximum.
  bool step(const QString& message);
  // Checks for a cancel request without changing what is shown.
  bool cancelled();
  void hide();

  // Marks the operation cancelled; front ends call it after the user confirmed.
  void requestCancel() { mCancelled.store(true); }

  const State& state() const { return mState; }

protected:
  // Draws the new state; called after every change.
  virtual void render(const State& state) = 0;
  // Lets a front end process pending input (and so see a Cancel click).
  virtual void poll() {}
  virtual void close() {}

private:
  State mState;
  std::atomic<bool> mCancelled{false};
};

// Shows nothing and is never cancelled unless asked to be.
class TNullProgress final : public TProgress {
protected:
  void render(const State&) override {}
};
