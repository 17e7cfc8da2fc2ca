#pragma once

#include "common/TStatus.h"

#include <QString>

struct TListedFile;
struct TMainServices;

// A file kept inside the open catalog, as a copy in the private temporary
// folder that other programs can read: for sending, editing and the like.
// Fails (and says why) when the catalog is not open or the copy cannot be
// made. GUI thread only.
TStatus storedCopy(const TMainServices& services, const TListedFile& listed, QString& copy);
