// The reader of entry, keyword and group files: any bytes must read, and every
// record read must be written and read back as the same fields.
#include "transfer/TEntryFields.h"

#include "FuzzTarget.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (const QChar delimiter : {QChar(u'#'), QChar(u'\t'), QChar(u'=')}) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TEntryFields::TReader reader(buffer, delimiter);
    while (reader.next()) {
      if (reader.unterminated()) continue;
      bool complete = false;
      const QStringList again =
          TEntryFields::split(TEntryFields::join(reader.fields(), delimiter), delimiter, &complete);
      if (!complete || again != reader.fields()) __builtin_trap();
    }
  }
  return 0;
}
