/*
 * Converts between the in-memory file categories, their integer form and the codes stored in the
 * catalog, and gives each category its translated label. The column text reads a stored code from
 * text, maps it with FileTypeToVKLType and names it with GetVKLTypeName.
 */
#include "VKLType.h"

#include <QCoreApplication>

VKLType VKLTypeFromInt(int value) {
  // 7 itself passes the range check and casts to Unsupported, the same as any value outside the
  // range.
  if (value < 0 || value > 7) return VKLType::Unsupported;
  return static_cast<VKLType>(value);
}

VKLFileType VKLTypeToFileType(VKLType type) {
  switch (type) {
    case VKLType::Image: return VKLFileType::Image;
    case VKLType::Text: return VKLFileType::Text;
    case VKLType::Sound: return VKLFileType::Sound;
    case VKLType::Video: return VKLFileType::Video;
    case VKLType::Common: return VKLFileType::Common;
    case VKLType::Custom: return VKLFileType::Custom;
    case VKLType::Other: return VKLFileType::Other;
    case VKLType::Unsupported: break;
  }
  // Reached for Unsupported and for any value outside the enumerators. Example: Sound (2) gives
  // stored code 4.
  return VKLFileType::None;
}

VKLType FileTypeToVKLType(int storedCode) {
  switch (storedCode) {
    case 1: return VKLType::Image;
    case 2: return VKLType::Text;
    case 3: return VKLType::Video;
    case 4: return VKLType::Sound;
    case 5: return VKLType::Common;
    case 8: return VKLType::Custom;
    case 9: return VKLType::Other;
    default: return VKLType::Unsupported;
  }
}

namespace {

QString typeName(VKLType type) {
  switch (type) {
    case VKLType::Image: return QCoreApplication::translate("VKLType", "Image file");
    case VKLType::Text: return QCoreApplication::translate("VKLType", "Text file");
    case VKLType::Sound: return QCoreApplication::translate("VKLType", "Sound file");
    case VKLType::Video: return QCoreApplication::translate("VKLType", "Video file");
    case VKLType::Common: return QCoreApplication::translate("VKLType", "Common Windows file");
    case VKLType::Custom: return QCoreApplication::translate("VKLType", "Custom file");
    case VKLType::Other: return QCoreApplication::translate("VKLType", "Other file");
    case VKLType::Unsupported: break;
  }
  return QCoreApplication::translate("VKLType", "Unknown file");
}

}  // namespace

QString GetVKLTypeName(VKLType type, bool plural) {
  QString name = typeName(type);
  // The test is whether the Image label still translates to its English text. That stands for "no
  // translation loaded", so a translated label never gets an "s".
  if (plural && typeName(VKLType::Image) == QLatin1String("Image file")) name += u's';
  return name;
}

QString GetVKLTypeColumnText(QStringView storedCode) {
  bool ok = false;
  // Example: " 4 " reads as 4 and gives "Sound file". A number that is no known code still gives a
  // text: "Unknown file".
  const int code = storedCode.trimmed().toInt(&ok, 10);
  if (!ok) return {};
  return GetVKLTypeName(FileTypeToVKLType(code));
}
