#pragma once

#include <QComboBox>
#include <QString>

// The field delimiter box both entry dialogs share: "#", ",", "Tab" and "|",
// or any one typed character. "Tab" shows as "T", which stands for the tab
// character; anything but one character starts as "#". GUI thread only.
namespace TDelimiterBox {

QComboBox* make(const QString& delimiter, const char* name);
// The box's text: "#" when empty.
QString text(const QComboBox* box);

}  // namespace TDelimiterBox
