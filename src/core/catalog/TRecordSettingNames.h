#pragma once

// The user settings that the catalog records read, spelled once. Values are
// text in the main key (see TSettingsStore) unless a group is named.
namespace TRecordSettingNames {

inline constexpr char kConfirmFileInsert[] = "ConfirmFileInsert";            // default True
inline constexpr char kConfirmDragDrop[] = "ConfirmDragDrop";
// Checksums on insertion. Their defaults are spelled here once: the program's
// settings table (TSettingsTable) takes them from here, so the catalog reads
// the same value before and after the desktop program first writes them.
inline constexpr char kCreateCheckSumOnInsert[] = "CreateCheckSumOnInsert";
inline constexpr bool kCreateCheckSumOnInsertDefault = true;
inline constexpr char kCheckCheckSumOnInsert[] = "CheckCheckSumOnInsert";
inline constexpr bool kCheckCheckSumOnInsertDefault = true;
inline constexpr char kAddPhotoShopDesc[] = "AddPhotoShopDesc";
inline constexpr char kAddFoldersAsKeywords[] = "AddFoldersAsKeywords";
inline constexpr char kAddFilenameAsKeywords[] = "AddFilenameAsKeywords";
inline constexpr char kAddFiledateAsKeyword[] = "AddFiledateAsKeyword";
inline constexpr char kAddMP3Tags2DB[] = "AddMP3Tags2DB";
inline constexpr char kDefaultDBRecordAction[] = "DefaultDBRecordAction";  // integer, default 0
inline constexpr char kAlwaysDoDefaultDBRecordAction[] = "AlwaysDoDefaultDBRecordAction";
inline constexpr char kHideAssignedInstantly[] = "HideAssignedInstantly";
// The leading folder that "%" stands for in stored source-folder paths.
inline constexpr char kWildcard[] = "CDRomDrive";

// One-time hints: shown while "Warning_<n>_Visible" in the "Warning" group is
// True (its default), and switched off once shown.
inline constexpr char kWarningGroup[] = "Warning";
inline constexpr char kMp3TagsHint[] = "Warning_46_Visible";
inline constexpr char kFolderKeywordsHint[] = "Warning_48_Visible";

}  // namespace TRecordSettingNames
