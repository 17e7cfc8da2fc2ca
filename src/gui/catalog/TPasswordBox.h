#pragma once

#include <QString>

#include <optional>

class QWidget;

// The password box: one masked entry under a caption ("Password Dialog").
// GUI thread only.
namespace TPasswordBox {

// The text typed, trimmed; nullopt when cancelled.
std::optional<QString> ask(QWidget* parent, const QString& caption);

}  // namespace TPasswordBox
