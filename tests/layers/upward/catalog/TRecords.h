#pragma once
// A catalog header that reaches up into the intake: the layer check must refuse it.
#include "formats/TFormatRegistry.h"
#include "intake/TFolderScan.h"
