#pragma once

// The names of the user settings that the catalog store reads and writes,
// spelled once. Values are text (see TSettingsStore).
namespace TCatalogSettingNames {

// Main key: the folder of the catalog to open at start. Empty: the default;
// "%" at the front: below the program folder.
inline constexpr char kDBPath[] = "DBPath";
// Main key, default False: end the program when the catalog password is wrong.
inline constexpr char kTemperamental[] = "Temperamental";
// Main key, default False: the catalog is shared over a network; read at start.
inline constexpr char kTableSharing[] = "TableSharing";
// Group of known catalogs: value name = catalog name, value = its folder.
inline constexpr char kDatabasesGroup[] = "Databases";

}  // namespace TCatalogSettingNames
