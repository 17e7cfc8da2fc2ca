// Common code that includes a front end and widgets.
#include "gui/TfrmMain.h"
#include <QtWidgets/QWidget>
