#pragma once

#include <QString>

#include <functional>

class QLabel;
class QWidget;
class TCommandTable;
class TFormatRegistry;
class TMainContext;
class TPrompter;
class TSettings;
class TdmCatalogData;
struct TMainFlags;

// What the main window lends each of its pages and command groups: the
// shared context and command table, the window's settings, flags and
// questions, and the few window-wide steps a command may need. Pages keep
// a copy; everything it names lives as long as the window.
//
// GUI thread only.
struct TMainServices {
  QWidget* window = nullptr;  // the parent of dialogs
  TMainContext* context = nullptr;
  TCommandTable* commands = nullptr;
  TSettings* settings = nullptr;
  const TFormatRegistry* formats = nullptr;
  TMainFlags* flags = nullptr;
  // The window's questions and messages (tests answer them).
  std::function<TPrompter&()> prompter;
  // The open catalog; null until the window is attached to one.
  std::function<TdmCatalogData*()> catalog;
  // Brackets every command that shows a dialog or runs a long loop.
  std::function<void()> beginDialog;
  std::function<void()> endDialog;
  // Asks for an advisory note, shown at the next idle moment.
  std::function<void(int note, int option)> requestNote;
  // Shows an advisory note at once, when its flags allow.
  std::function<void(int note)> showNote;
  // The status bar's text.
  std::function<void(const QString& text)> statusText;
};
