/*
 * Builds the table of known formats from a parsed SDL file, one FormatN value at a time. Each
 * value is split on '#' into a pattern, a description, a category word and a support flag.
 * categoryOf turns the word into a VKLType, and isSupported asks TFormatSupport or the given
 * multimedia list whether this build can show the format. Notes from [Format_Info] are kept in a
 * hash keyed by the lower-case pattern, and two [Other] values are kept as plain strings. The
 * query methods only read what the last read built.
 */
#include "TKnownFormatList.h"

#include "TFormatSupport.h"

#include "common/TPrompter.h"

#include <QCoreApplication>

const QString TKnownFormatList::kDefaultFalseExtensions = QStringLiteral(
    "*.EZP;*.MVP;*.NDE;*.OCN;*.PICT;*.PX;*.QTE;*.QOMB;*.VKL;*.QMX;*.X;*.ZUV;*.XXX;");

namespace {

const QString kProduct = QStringLiteral("Q8");

// Uses the class name as the translation context, so these messages are translated under
// "TKnownFormatList" and not under the anonymous namespace.
QString tr(const char* text) { return QCoreApplication::translate("TKnownFormatList", text); }

// Matches the type word case-insensitively; "OFFICE" maps to Common. On an unknown word, category
// is left untouched and false comes back, which read treats as a bad entry.
bool categoryOf(QStringView type, VKLType& category) {
  static const struct {
    const char* name;
    VKLType category;
  } kTypes[] = {{"IMAGE", VKLType::Image}, {"TEXT", VKLType::Text}, {"SOUND", VKLType::Sound},
                {"VIDEO", VKLType::Video}, {"OFFICE", VKLType::Common}};
  for (const auto& t : kTypes)
    if (type.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) {
      category = t.category;
      return true;
    }
  return false;
}

// For images, the text after the last dot is asked about: "*.png" asks about "png", and a pattern
// with no dot is unsupported. For sounds and videos, "*.mp3" looks for "*.mp3;" anywhere in a list
// such as "*.wav;*.mp3;", ignoring case.
bool isSupported(VKLType category, QStringView pattern, QStringView flag, const QString& multimedia) {
  const bool flaggedTrue = flag.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
  switch (category) {
    case VKLType::Image: {
      const qsizetype dot = pattern.lastIndexOf(u'.');
      return dot >= 0 && TFormatSupport::canDecodeImage(pattern.sliced(dot + 1));
    }
    case VKLType::Text: return true;
    case VKLType::Sound:
    case VKLType::Video:
      return flaggedTrue || multimedia.contains(pattern.toString() + u';', Qt::CaseInsensitive);
    case VKLType::Common:
      return flaggedTrue || (flag.compare(QLatin1String("TEST"), Qt::CaseInsensitive) == 0 &&
                             TFormatSupport::canShowDocuments());
    default: return false;
  }
}

}  // namespace

bool TKnownFormatList::read(const QString& path, TPrompter& prompter, const QString& multimediaExtensions) {
  TSdlFile file;
  const TStatus status = file.load(path);
  // A missing file gets the reinstall message; any other load failure shows the status's own
  // message.
  if (status.code() == TStatus::Code::NotFound) {
    mFormats.clear();
    prompter.error(tr("The supported formats file, %1, cannot be located!  Please reinstall %2").arg(path, kProduct));
    return false;
  }
  if (!status) {
    mFormats.clear();
    prompter.error(status.message());
    return false;
  }
  return read(file, path, prompter, multimediaExtensions);
}

bool TKnownFormatList::read(const TSdlFile& file, const QString& path, TPrompter& prompter,
                            const QString& multimediaExtensions) {
  // A stop on a bad entry returns false but keeps the formats appended before it.
  mFormats.clear();
  mInfo.clear();
  mFalseExtensions = file.value(u"Other", u"False_Extensions").trimmed();
  mAutoThumb = file.value(u"Other", u"Auto_Thumb");
  for (int i = 1; i <= kMaxFormats; ++i) {
    const QString key = QStringLiteral("Format%1").arg(i);
    // A list without "END" ends at its last key rather than asking about
    // every number up to the limit.
    if (!file.contains(u"Formats", key)) break;
    const QString value = file.value(u"Formats", key);
    if (value.compare(QLatin1String("END"), Qt::CaseInsensitive) == 0) break;
    // "*.JPG#JPEG image#IMAGE#TRUE" gives extension "*.jpg", category Image and flag "TRUE";
    // fields after the fourth are ignored, and the description is not trimmed.
    const QList<QStringView> fields = QStringView(value).split(u'#');
    VKLType category = VKLType::Unsupported;
    if (fields.size() < 4 || !categoryOf(fields[2].trimmed(), category)) {
      const TModalResult answer = prompter.confirm(
          tr("An error was encountered reading a file format from your supported format list file, %1!  "
             "Please reinstall %2!  Do you want to continue loading formats?").arg(path, kProduct),
          TPrompt::Yes | TPrompt::No);
      if (answer != TModalResult::Yes) return false;
      continue;
    }
    TFileFormat format;
    format.extension = fields[0].trimmed().toString().toLower();
    format.description = fields[1].toString();
    format.category = category;
    format.supported = isSupported(category, format.extension, fields[3].trimmed(), multimediaExtensions);
    // Notes are keyed by the lower-cased pattern, which is why formatInfo lowers its argument; an
    // empty note or "-" stores nothing.
    const QString info = file.value(u"Format_Info", format.extension);
    if (!info.isEmpty() && info != QLatin1String("-")) mInfo.insert(format.extension, info);
    mFormats.append(std::move(format));
  }
  return true;
}

QString TKnownFormatList::GetAllSupportedFormats(VKLType category) const {
  QString list;
  // A pattern listed twice in the file appears twice here.
  for (const TFileFormat& format : mFormats)
    if (format.category == category && format.supported) list += format.extension + u';';
  return list;
}

QString TKnownFormatList::formatInfo(const QString& pattern) const { return mInfo.value(pattern.toLower()); }

QString TKnownFormatList::falseExtensions() const {
  return mFalseExtensions.isEmpty() ? kDefaultFalseExtensions : mFalseExtensions;
}

QString TKnownFormatList::readFalseExtensions(const QString& path) {
  TSdlFile file;
  // No prompter is involved: any load failure gives the default list.
  if (!file.load(path)) return kDefaultFalseExtensions;
  const QString list = file.value(u"Other", u"False_Extensions").trimmed();
  return list.isEmpty() ? kDefaultFalseExtensions : list;
}
