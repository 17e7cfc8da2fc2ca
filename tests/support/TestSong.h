#pragma once

#include <QString>

namespace TestFiles {

// An MP3 file of a tone, one second long unless told (made by ffmpeg),
// tagged with artist "The Testers" and album "Seeds", creating its folders;
// fails the test when it cannot be made.
void song(const QString& path, int seconds = 1);

}  // namespace TestFiles
