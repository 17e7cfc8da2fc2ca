/*
 * Moves TSettings between the settings store and memory by walking TSettingsTable's entries, with
 * std::visit choosing a parser or formatter for each field's type through its pointer-to-member.
 * Reading starts from the table's defaults and overlays each stored value that parses, matching
 * names without regard to case. It then settles the first-start interface question, rebuilds the
 * toolbar defaults for that interface, overlays the note and toolbar flags and limits the window
 * placement last. Writing walks the same table, optionally skipping values unchanged since
 * reading, and ends with a sync whose failure becomes a translated error status. The grid layout
 * and the reset work on their own groups.
 */
#include "app/TSettingsIo.h"

#include "app/TSettingsTable.h"
#include "app/TWindowPlacement.h"
#include "platform/TKeyring.h"
#include "platform/TSettingsStore.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

namespace {

// Translates in the "TSettingsIo" context, so the user-facing error headings below are looked up
// under that name.
QString tr(const char* text) {
  return QCoreApplication::translate("TSettingsIo", text);
}

// Stored names by their lower-case spelling, so a value is found whatever
// case a hand edit gave it.
QHash<QString, QString> storedNames(const TSettingsStore& store, const QString& group) {
  // Maps each lower-case spelling to the spelling actually in the store; if two stored names
  // differ only by case, the one listed later replaces the earlier, since insert overwrites.
  QHash<QString, QString> names;
  for (const QString& name : store.names(group)) names.insert(name.toLower(), name);
  return names;
}

// Accepts only the words True and False, in any case ("TRUE", "false"); anything else, including
// "1" or " True" with a space, returns false and leaves value untouched, so the caller's default
// survives.
bool parseStrictBool(const QString& text, bool& value) {
  if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
    value = true;
    return true;
  }
  if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
    value = false;
    return true;
  }
  return false;
}

// Base 10 after trimming: " 42 " gives 42, while "4x", "0x10", an empty text or a number beyond
// int's range fail and leave value as it was.
bool parseInt(const QString& text, int& value) {
  bool ok = false;
  const int parsed = text.trimmed().toInt(&ok, 10);
  if (ok) value = parsed;
  return ok;
}

// Returns the canonical spelling of a known mode ("random" becomes "Random"); any other text
// becomes "Down" instead of failing, so a stored slideshow mode always counts as read.
QString slideshowMode(const QString& text) {
  for (const char* mode : {"Up", "Random", "Down"})
    if (text.compare(QLatin1String(mode), Qt::CaseInsensitive) == 0) return QLatin1String(mode);
  return QStringLiteral("Down");
}

// Reads one stored text into its field; false when it did not parse (the
// field then keeps its default).
bool readEntry(const TSettingEntry& entry, const QString& text, TSettings& settings) {
  // The variant holds a pointer to a TSettings member; the lambda is instantiated once per member
  // type, and the if constexpr chain picks the parse for that type, with the final branch taking
  // the colour fields.
  return std::visit(
      [&](auto member) -> bool {
        using Field = std::remove_cvref_t<decltype(settings.*member)>;
        Field& field = settings.*member;
        if constexpr (std::is_same_v<Field, bool>) {
          return parseStrictBool(text, field);
        } else if constexpr (std::is_same_v<Field, std::optional<bool>>) {
          bool value = false;
          if (!parseStrictBool(text, value)) return false;
          field = value;
          return true;
        } else if constexpr (std::is_same_v<Field, int>) {
          int value = 0;
          if (!parseInt(text, value)) return false;
          // BelowOneToo treats values under 1 as unreadable: a stored "0" for DefaultVideoZoom
          // leaves its default of 100.
          if (entry.rule == TDefaultRule::BelowOneToo && value < 1) return false;
          // Range clamps rather than rejects: with CurrentFilter's limits 0 and 100, "250" is
          // stored as 100 and "-3" as 0. Other clamp kinds pass through here unchanged.
          if (entry.clamp == TClampRule::Range)
            value = std::max(std::min(value, entry.maximum), entry.minimum);
          field = value;
          return true;
        } else if constexpr (std::is_same_v<Field, QString>) {
          // EmptyToo makes an empty text fall back to the default (FalseExtension stays ".vkl");
          // other text fields accept an empty value as a real setting.
          if (entry.rule == TDefaultRule::EmptyToo && text.isEmpty()) return false;
          field = entry.rule == TDefaultRule::SlideshowMode ? slideshowMode(text) : text;
          return true;
        } else {
          // An unparsable colour sets the field to black and reports failure; the default is not
          // restored here.
          const QColor colour(text.trimmed());
          field = colour.isValid() ? colour : QColor(Qt::black);
          return colour.isValid();
        }
      },
      entry.field);
}

}  // namespace

// Formats a field for storing: bools through TSettingsStore::boolText, an unset optional as an
// empty string, integers in decimal, text as is and colours as "#rrggbb".
QString TSettingsIo::textOf(const TSettingEntry& entry, const TSettings& settings) {
  return std::visit(
      [&](auto member) -> QString {
        using Field = std::remove_cvref_t<decltype(settings.*member)>;
        const Field& field = settings.*member;
        if constexpr (std::is_same_v<Field, bool>) {
          return TSettingsStore::boolText(field);
        } else if constexpr (std::is_same_v<Field, std::optional<bool>>) {
          // The empty text for an unset optional fails parseStrictBool on the next read, so the
          // value stays unset then.
          return field ? TSettingsStore::boolText(*field) : QString();
        } else if constexpr (std::is_same_v<Field, int>) {
          return QString::number(field);
        } else if constexpr (std::is_same_v<Field, QString>) {
          return field;
        } else {
          return field.name(QColor::HexRgb);
        }
      },
      entry.field);
}

namespace {

QString entryText(const TSettingEntry& entry, const TSettings& settings) {
  // The version mark is always the running program's version, whatever the field holds, so write
  // both compares and stores TF_VERSION.
  if (entry.rule == TDefaultRule::ProgramVersion) return QStringLiteral(TF_VERSION);
  return TSettingsIo::textOf(entry, settings);
}

// flags and names run in parallel, so flags must have at least names.size() elements; a flag whose
// name is not stored keeps its current value.
void readFlags(const TSettingsStore& store, const QString& group, const QStringList& names, bool* flags) {
  const QHash<QString, QString> stored = storedNames(store, group);
  for (qsizetype i = 0; i < names.size(); ++i) {
    // A name with "/" ("Quick Move/Copy") is kept one level down in the file
    // and is not among the group's own names; it is found by its exact spelling.
    const QString name = stored.value(names[i].toLower(), names[i]);
    if (store.contains(group, name))
      flags[i] = TSettingsStore::parseBool(store.readString(group, name), flags[i]);
  }
}

// Names in note-number order, 0 to kNoteCount - 1, matching the indexes of noteVisible.
QStringList noteNames() {
  QStringList names;
  for (int n = 0; n < TSettings::kNoteCount; ++n) names << TSettingsTable::noteValueName(n);
  return names;
}

// Toolbar names in table order, which is the index order of toolbarVisible.
QStringList toolbarNames() {
  QStringList names;
  for (const TToolbarEntry& toolbar : TSettingsTable::toolbars()) names << QLatin1String(toolbar.name);
  return names;
}

// Passes a successful status through; on failure it puts a translated line for the user before the
// store's own message.
TStatus synced(TSettingsStore& store) {
  const TStatus status = store.sync();
  if (status) return status;
  return TStatus::ioError(tr("Error encountered writing your settings to the registry!") + u'\n' +
                          status.message());
}

}  // namespace

TSettings TSettingsIo::read(const TSettingsStore& store, const TSettingsContext& context) {
  // Defaults first, so every value not read below keeps its context-dependent default.
  TSettings settings = TSettingsTable::defaults(context);
  const QString main(TSettingsTable::kMainGroup);
  const QHash<QString, QString> stored = storedNames(store, main);
  bool interfaceRead = false;
  for (const TSettingEntry& entry : TSettingsTable::entries()) {
    // Write-only entries such as DoReset are skipped; an entry with the version rule is read even
    // if marked write-only.
    if (entry.access == TSettingAccess::WriteOnly && entry.rule != TDefaultRule::ProgramVersion) continue;
    if (entry.access == TSettingAccess::Keyring) {
      // Without a keyring the password keeps its empty default; the settings file is not consulted
      // for it.
      if (context.keyring != nullptr)
        settings.*std::get<QString TSettings::*>(entry.field) = context.keyring->read(entry.key());
      continue;
    }
    // An empty result means the key is not stored in any spelling, which counts as unparsed.
    const QString name = stored.value(entry.key().toLower());
    const bool parsed = !name.isEmpty() && readEntry(entry, store.readString(main, name), settings);
    // Only the interface entry's outcome is kept: a missing or malformed value there means a first
    // start.
    if (entry.rule == TDefaultRule::FirstRunAnswer) interfaceRead = parsed;
  }

  if (!interfaceRead) {
    // A first start: the user chooses the interface, and the tab layout follows.
    const bool simple = context.askSimpleInterface && context.askSimpleInterface();
    settings.simpleUserInterface = simple;
    settings.tabLayout = simple ? 0 : 1;
  }
  // defaults() computed these for the table's interface default; they are recomputed for the
  // interface actually read or chosen, and this has to come before readFlags so stored toolbar
  // flags still win.
  for (int n = 0; n < TSettings::kToolbarCount; ++n)
    settings.toolbarVisible[static_cast<size_t>(n)] =
        TSettingsTable::toolbarDefaultVisible(n, settings.simpleUserInterface);

  readFlags(store, QString(TSettingsTable::kWarningGroup), noteNames(), settings.noteVisible.data());
  readFlags(store, QString(TSettingsTable::kToolbarsGroup), toolbarNames(), settings.toolbarVisible.data());
  // Placement is limited last, once every stored position and size is in.
  TWindowPlacement::clampToScreen(settings, context.screen);
  return settings;
}

TStatus TSettingsIo::write(TSettingsStore& store, const TSettings& settings, TKeyring* keyring,
                           bool secondaryWindowOpen, const TSettings* asRead, bool allValues) {
  const QString main(TSettingsTable::kMainGroup);
  for (const TSettingEntry& entry : TSettingsTable::entries()) {
    if (entry.access == TSettingAccess::ReadOnly) continue;
    // MMLoop is skipped while no secondary window exists, even with allValues, so the stored value
    // stays as it was.
    if (entry.field == TSettingField(&TSettings::mmLoop) && !secondaryWindowOpen) continue;
    // The version mark is always written: it is what tells the next start is not the first.
    if (asRead != nullptr && entry.rule != TDefaultRule::ProgramVersion &&
        (!allValues || entry.rule == TDefaultRule::RecordCache) &&
        entryText(entry, settings) == entryText(entry, *asRead))
      continue;
    if (entry.access == TSettingAccess::Keyring) {
      // The password never goes to the settings file, whatever put it there.
      store.remove(main, entry.key());
      // The keyring's result is discarded, so a failed keyring write does not change the returned
      // status.
      if (keyring != nullptr) (void)keyring->write(entry.key(), entryText(entry, settings));
      continue;
    }
    store.writeString(main, entry.key(), entryText(entry, settings));
  }
  const QString warnings(TSettingsTable::kWarningGroup);
  for (size_t n = 0; n < TSettings::kNoteCount; ++n) {
    // Notes and toolbars follow the same rule as the main values: with asRead and without
    // allValues only changed flags are written; without asRead all are.
    if (asRead != nullptr && !allValues && settings.noteVisible[n] == asRead->noteVisible[n]) continue;
    store.writeBool(warnings, TSettingsTable::noteValueName(static_cast<int>(n)), settings.noteVisible[n]);
  }
  const QString toolbars(TSettingsTable::kToolbarsGroup);
  const QStringList names = toolbarNames();
  for (size_t n = 0; n < TSettings::kToolbarCount; ++n) {
    if (asRead != nullptr && !allValues && settings.toolbarVisible[n] == asRead->toolbarVisible[n]) continue;
    store.writeBool(toolbars, names[static_cast<qsizetype>(n)], settings.toolbarVisible[n]);
  }
  // One sync flushes all three groups; its status is the result.
  return synced(store);
}

// Each lookup maps the wanted name through the stored spellings; a name not stored keeps the value
// from defaults.
TGridLayout TSettingsIo::readGrid(const TSettingsStore& store, const TGridLayout& defaults) {
  TGridLayout layout = defaults;
  const QString grid(TSettingsTable::kGridGroup);
  const QHash<QString, QString> stored = storedNames(store, grid);
  // For a name not stored this would read an empty key, but flag and number check contains first,
  // so text is only reached for stored names.
  const auto text = [&](const QString& name) { return store.readString(grid, stored.value(name.toLower())); };
  const auto flag = [&](const QString& name, bool& value) {
    if (stored.contains(name.toLower())) value = TSettingsStore::parseBool(text(name), value);
  };
  const auto number = [&](const QString& name, int& value) {
    if (stored.contains(name.toLower())) value = TSettingsStore::parseInt(text(name), value);
  };
  flag(QStringLiteral("ShowGroupPanel"), layout.showGroupPanel);
  flag(QStringLiteral("FlatStyle"), layout.flatStyle);
  flag(QStringLiteral("AutoWidth"), layout.autoWidth);
  flag(QStringLiteral("AutoPreview"), layout.autoPreview);
  // Each column's values are looked up under its name plus a suffix, column.name + "_Width" and so
  // on, so the columns in defaults decide what is read.
  for (TGridLayout::Column& column : layout.columns) {
    flag(column.name + QStringLiteral("_Visible"), column.visible);
    number(column.name + QStringLiteral("_Index"), column.index);
    number(column.name + QStringLiteral("_GroupIndex"), column.groupIndex);
    number(column.name + QStringLiteral("_Width"), column.width);
    number(column.name + QStringLiteral("_Sorted"), column.sorted);
  }
  return layout;
}

TStatus TSettingsIo::writeGrid(TSettingsStore& store, const TGridLayout& layout) {
  const QString grid(TSettingsTable::kGridGroup);
  store.writeBool(grid, QStringLiteral("ShowGroupPanel"), layout.showGroupPanel);
  store.writeBool(grid, QStringLiteral("FlatStyle"), layout.flatStyle);
  store.writeBool(grid, QStringLiteral("AutoWidth"), layout.autoWidth);
  store.writeBool(grid, QStringLiteral("AutoPreview"), layout.autoPreview);
  for (const TGridLayout::Column& column : layout.columns) {
    store.writeBool(grid, column.name + QStringLiteral("_Visible"), column.visible);
    store.writeInt(grid, column.name + QStringLiteral("_Index"), column.index);
    store.writeInt(grid, column.name + QStringLiteral("_GroupIndex"), column.groupIndex);
    store.writeInt(grid, column.name + QStringLiteral("_Width"), column.width);
    store.writeInt(grid, column.name + QStringLiteral("_Sorted"), column.sorted);
  }
  // Failure here carries the grid's own translated heading instead of the one synced adds.
  const TStatus status = store.sync();
  if (status) return status;
  return TStatus::ioError(tr("Registry Read File") + u'\n' + status.message());
}

TStatus TSettingsIo::resetRegistry(TSettingsStore& store, bool keepSettings) {
  // The warning group goes in both cases, so every advisory note shows again.
  store.removeGroup(QString(TSettingsTable::kWarningGroup));
  if (!keepSettings) {
    // Removing the main group drops the interface answer, which read then treats as a first start.
    store.removeGroup(QString(TSettingsTable::kDatabasesGroup));
    store.removeGroup(QString(TSettingsTable::kMainGroup));
  }
  return synced(store);
}
