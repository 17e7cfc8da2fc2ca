#pragma once

#include "app/TSettings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QSpinBox;
class QVBoxLayout;

// Ties the plain controls of an Options page to TSettings fields: each
// control is made, named after its setting (so tests and the main window can
// find it), filled by load() and read back by apply(). Controls with rules of
// their own are wired by the dialog itself. GUI thread only.
class TSettingsBinder {
 public:
  QCheckBox* check(QVBoxLayout* layout, const QString& caption, const char* name, bool TSettings::*field,
                   bool inverse = false);
  // A drop-down whose item index is the value.
  QComboBox* choice(QFormLayout* layout, const QString& label, const char* name, int TSettings::*field,
                    const QStringList& items);
  QSpinBox* number(QFormLayout* layout, const QString& label, const char* name, int TSettings::*field,
                   int minimum, int maximum, const QString& specialText = {});
  QLineEdit* text(QFormLayout* layout, const QString& label, const char* name, QString TSettings::*field);

  void load(const TSettings& settings) const;
  void apply(TSettings& settings) const;

 private:
  struct Binding {
    std::function<void(const TSettings&)> load;
    std::function<void(TSettings&)> apply;
  };
  std::vector<Binding> mBindings;
};
