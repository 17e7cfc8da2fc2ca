#pragma once

#include <QString>

namespace TestFiles {

// A one-second MP3 file (made by ffmpeg) tagged with artist "The Testers" and
// album "Seeds", creating its folders; fails the test when it cannot be made.
void song(const QString& path);

}  // namespace TestFiles
