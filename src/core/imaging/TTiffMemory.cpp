/*
 * Connects libtiff to a byte array held in memory. openTiff hands the library read, write, seek
 * and size callbacks that all work on one TTiffMemory, whose at field is the cursor they share.
 * The library's errors go into that object's error string, and its warnings are dropped. The
 * TTiffMemory must outlive the returned TIFF, because every callback and the error handler reach
 * it through the pointer given at open.
 */
#include "TTiffMemory.h"

#include "formats/TFormatSupport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

tmsize_t tiffRead(thandle_t handle, void* out, tmsize_t size) {
  auto* memory = static_cast<TTiffMemory*>(handle);
  // Copies only what remains after the cursor. With 100 bytes, at 90 and a request of 32, ten
  // bytes are copied. A cursor at or past the end gives 0, which the library takes as the end of
  // the data.
  const tmsize_t count = std::max<tmsize_t>(0, std::min<tmsize_t>(size, memory->bytes->size() - memory->at));
  std::memcpy(out, memory->bytes->constData() + memory->at, static_cast<size_t>(count));
  memory->at += count;
  return count;
}

tmsize_t tiffWrite(thandle_t handle, void* data, tmsize_t size) {
  auto* memory = static_cast<TTiffMemory*>(handle);
  const qint64 end = memory->at + size;
  // Writing past the end grows the array and zero-fills the new part, so a seek beyond the end
  // followed by a write leaves zeros in the gap, as a file would.
  if (end > memory->bytes->size()) {
    const qsizetype old = memory->bytes->size();
    memory->bytes->resize(end);
    std::memset(memory->bytes->data() + old, 0, static_cast<size_t>(end - old));
  }
  std::memcpy(memory->bytes->data() + memory->at, data, static_cast<size_t>(size));
  memory->at = end;
  return size;
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
  auto* memory = static_cast<TTiffMemory*>(handle);
  // whence picks the base: the cursor for SEEK_CUR, the array's size for SEEK_END, otherwise zero
  // as for SEEK_SET.
  qint64 base = whence == SEEK_CUR ? memory->at : whence == SEEK_END ? memory->bytes->size() : 0;
  memory->at = base + static_cast<qint64>(offset);
  return static_cast<toff_t>(memory->at);
}

int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t handle) { return static_cast<toff_t>(static_cast<TTiffMemory*>(handle)->bytes->size()); }
// Returning 0 means no mapping, so the library reads through tiffRead instead.
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}

int tiffError(TIFF*, void* user, const char* module, const char* format, va_list args) {
  auto* memory = static_cast<TTiffMemory*>(user);
  char text[512];
  // The library's own format and arguments.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::vsnprintf(text, sizeof text, format, args);
#pragma GCC diagnostic pop
  // Only the first error is kept, so later messages never replace it.
  if (memory->error.isEmpty())
    memory->error = QStringLiteral("%1: %2").arg(QString::fromLatin1(module ? module : "TIFF"), QString::fromLatin1(text));
  return 1;
}

int tiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

std::unique_ptr<TIFF, TTiffCloser> openTiff(TTiffMemory& memory, const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, tiffError, &memory);
  TIFFOpenOptionsSetWarningHandlerExtR(options, tiffWarning, &memory);
  // No single allocation larger than the largest picture read.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(TFormatSupport::kMaxPicturePixels) * 4);
  std::unique_ptr<TIFF, TTiffCloser> tiff(TIFFClientOpenExt("memory", mode, &memory, tiffRead, tiffWrite, tiffSeek,
                                                            tiffClose, tiffSize, tiffMap, tiffUnmap, options));
  // The options are freed right after the open, whether it succeeded or not.
  TIFFOpenOptionsFree(options);
  return tiff;
}

