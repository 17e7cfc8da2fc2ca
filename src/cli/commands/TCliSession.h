#pragma once

#include "catalog/TdmCatalogData.h"
#include "formats/TFormatRegistry.h"
#include "platform/TSettingsStore.h"

#include <memory>

struct TCliContext;

// The open catalog of one command-line command: the user's settings, the
// format registry read from them, and the catalog named by --catalog (else
// the one the program opens). Opening never changes which catalog the
// desktop program opens next.
//
// Main thread; open() reports its failure on stderr and returns false.
class TCliSession {
public:
  explicit TCliSession(TCliContext& context);
  ~TCliSession();

  [[nodiscard]] bool open();
  TdmCatalogData& data() { return *mData; }

  // Resolves a file or folder argument to an absolute path.
  static QString absolute(const QString& path);

private:
  TCliContext& mContext;
  TFileSettingsStore mSettings;
  TFormatRegistry mFormats;
  std::unique_ptr<TdmCatalogData> mData;
};
