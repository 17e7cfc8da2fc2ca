/*
 * Each builder makes a control, names it, adds it to the given layout and records a pair of
 * closures that copy between the control and one TSettings field reached by member pointer. load
 * and apply run every pair in the order the controls were made. The closures hold raw control
 * pointers, so load and apply may run only while those controls exist.
 */
#include "TSettingsBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

QCheckBox* TSettingsBinder::check(QVBoxLayout* layout, const QString& caption, const char* name,
                                  bool TSettings::*field, bool inverse) {
  auto* box = new QCheckBox(caption);
  box->setObjectName(QLatin1String(name));
  layout->addWidget(box);
  // With inverse the box shows the opposite of the field: inverse true and a false field give a
  // checked box, and apply writes false back while the box stays checked.
  mBindings.push_back({[=](const TSettings& s) { box->setChecked(s.*field != inverse); },
                       [=](TSettings& s) { s.*field = box->isChecked() != inverse; }});
  return box;
}

QComboBox* TSettingsBinder::choice(QFormLayout* layout, const QString& label, const char* name,
                                   int TSettings::*field, const QStringList& items) {
  auto* combo = new QComboBox;
  combo->setObjectName(QLatin1String(name));
  combo->addItems(items);
  layout->addRow(label, combo);
  // A stored index the list does not have shows as no choice and is kept.
  mBindings.push_back(
      {[=](const TSettings& s) { combo->setCurrentIndex(s.*field < combo->count() ? s.*field : -1); },
       [=](TSettings& s) {
         if (combo->currentIndex() >= 0) s.*field = combo->currentIndex();
       }});
  return combo;
}

QSpinBox* TSettingsBinder::number(QFormLayout* layout, const QString& label, const char* name,
                                  int TSettings::*field, int minimum, int maximum,
                                  const QString& specialText) {
  auto* spin = new QSpinBox;
  spin->setObjectName(QLatin1String(name));
  spin->setRange(minimum, maximum);
  spin->setSpecialValueText(specialText);
  layout->addRow(label, spin);
  // QSpinBox::setValue clamps to minimum..maximum, so an out-of-range stored value is written back
  // clamped on apply. specialText shows in place of the minimum value.
  mBindings.push_back({[=](const TSettings& s) { spin->setValue(s.*field); },
                       [=](TSettings& s) { s.*field = spin->value(); }});
  return spin;
}

QLineEdit* TSettingsBinder::text(QFormLayout* layout, const QString& label, const char* name,
                                 QString TSettings::*field) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QLatin1String(name));
  layout->addRow(label, edit);
  mBindings.push_back(
      {[=](const TSettings& s) { edit->setText(s.*field); }, [=](TSettings& s) { s.*field = edit->text(); }});
  return edit;
}

void TSettingsBinder::load(const TSettings& settings) const {
  for (const Binding& binding : mBindings) binding.load(settings);
}

void TSettingsBinder::apply(TSettings& settings) const {
  for (const Binding& binding : mBindings) binding.apply(settings);
}
