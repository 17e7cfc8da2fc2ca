#pragma once

#include <QImage>
#include <QList>
#include <QRandomGenerator>
#include <QString>

// The slideshow's transition effects, each a pure function of the old
// picture, the new one and the time t in [0, 1]: at t = 0 the frame is the old
// picture, at t = 1 the new one. Both pictures are whole frames of the same
// size (the view with the picture placed on its background).
//
// Effects are numbered 1 to 30 in the order of the "TransSelection" setting.
// Any thread; nothing is shared between calls.
namespace TTransitions {

constexpr int kCount = 30;

// "Blend", "Fade Out", ... for effects 1-30; "" for any other number.
QString name(int effect);

// Draws effect at time t of the change from `from` to `to` into frame, which
// is made the pictures' size (Format_RGB32) when it is not already. Pictures
// of another format are converted first; an unknown effect cuts at t = 1.
void render(int effect, const QImage& from, const QImage& to, double t, QImage& frame);
QImage frame(int effect, const QImage& from, const QImage& to, double t);

// The effects a "TransSelection" string selects: the positions holding "1"
// when it has 30 characters, every effect otherwise.
QList<int> selected(const QString& selection);
// One effect among the selected ones, chosen evenly; 0 (a plain change, no
// effect) when a 30-character selection selects none.
int choose(const QString& selection, QRandomGenerator& random);
// How long a change takes: the "TransDuration" setting, 1500 ms when unset.
int durationMs(int setting);

}  // namespace TTransitions
