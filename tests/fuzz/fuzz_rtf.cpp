// Rich text files the text pane opens: any bytes must read without fault,
// and what was read must write as RTF that reads again to the same text.
#include "FuzzTarget.h"

#include "formats/TRtf.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Documents need a font database: an application without a screen.
  static std::unique_ptr<QGuiApplication> application = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
  }();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QTextDocument document;
  if (!TRtf::read(bytes, document)) return 0;
  const QByteArray written = TRtf::write(document);
  QTextDocument again;
  if (!TRtf::read(written, again) || again.toPlainText() != document.toPlainText()) std::abort();
  return 0;
}
