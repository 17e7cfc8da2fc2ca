#pragma once

#include <QString>

#include <optional>

class QWidget;

// The password box: one masked entry under a caption ("Password Dialog").
// GUI thread only.
namespace TPasswordBox {

// The text typed, trimmed unless asked to keep it as typed (an archive's
// password may begin or end with a space); nullopt when cancelled.
std::optional<QString> ask(QWidget* parent, const QString& caption, bool trimmed = true);

}  // namespace TPasswordBox
