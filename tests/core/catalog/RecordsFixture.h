#pragma once

#include "CatalogFixture.h"

#include "catalog/TCatalogKeywords.h"
#include "catalog/TRecordDialogs.h"
#include "catalog/TRecordSettingNames.h"
#include "formats/TFormatRegistry.h"
#include "platform/TVolumes.h"

#include <QMap>

// Volumes by folder prefix, for tests: the longest matching prefix wins; a
// folder under none is on a readable fixed volume without identity.
class TFakeVolumes final : public TVolumes {
public:
  QMap<QString, TVolumeInfo> volumes;
  TVolumeInfo volumeOf(const QString& folder) const override {
    TVolumeInfo best;
    best.readable = true;
    qsizetype length = -1;
    for (auto it = volumes.cbegin(); it != volumes.cend(); ++it)
      if (folder.startsWith(it.key()) && it.key().size() > length) {
        best = it.value();
        length = it.key().size();
      }
    return best;
  }
  static TVolumeInfo removable(const QString& uuid, const QString& label) {
    TVolumeInfo info;
    info.readable = true;
    info.removable = true;
    info.uuid = uuid;
    info.label = label;
    return info;
  }
};

// Records the duplicate and record questions and answers them from a script.
class TScriptedRecordDialogs final : public TRecordDialogs {
public:
  QList<DuplicateQuestion> duplicates;
  QList<DuplicateAnswer> duplicateAnswers;  // taken in order; Cancel when empty
  RecordAnswer recordAnswer;
  QList<RecordQuestion> records;

  DuplicateAnswer askDuplicate(const DuplicateQuestion& question) override {
    duplicates.append(question);
    return duplicateAnswers.isEmpty() ? DuplicateAnswer{} : duplicateAnswers.takeFirst();
  }
  RecordAnswer askRecordAction(const RecordQuestion& question) override {
    records.append(question);
    return recordAnswer;
  }
};

// An open catalog whose images (*.jpg, *.png) are catalogued as links and
// whose sounds (*.mp3) are not catalogued, with fake volumes and dialogs.
// The one-time hints are switched off.
class RecordsFixture : public CatalogFixture {
protected:
  TCatalogKeywords catalogKeywords() { return TCatalogKeywords(data()); }

  void SetUp() override {
    create();
    TFormatRecord images;
    images.extensions = QStringLiteral("*.jpg;*.png;");
    formats.setFormatRecord(VKLType::Image, images);
    TFormatRecord sounds;
    sounds.extensions = QStringLiteral("*.mp3;");
    sounds.defaultStorage = TFormatRecord::kStorageNone;
    formats.setFormatRecord(VKLType::Sound, sounds);
    data().setFormatRegistry(&formats);
    data().setVolumes(&volumes);
    data().setRecordDialogs(&dialogs);
    setting(TRecordSettingNames::kMp3TagsHint, false, TRecordSettingNames::kWarningGroup);
    setting(TRecordSettingNames::kFolderKeywordsHint, false, TRecordSettingNames::kWarningGroup);
  }
  void setting(const char* name, bool value, const char* group = "") {
    settings.writeBool(QString::fromLatin1(group), QString::fromLatin1(name), value);
  }
  // A file under the test home with the given bytes (by default bytes of its
  // own, so that no two files are duplicates); returns its full name.
  QString file(const QString& name, const QByteArray& bytes = {}) {
    TestFiles::write(home.file(name), bytes.isEmpty() ? "picture " + name.toUtf8() : bytes);
    return home.file(name);
  }
  // Inserts a file whose folder becomes a source folder without a question.
  qint64 insert(const QString& fullName) {
    const QString folder = fullName.left(fullName.lastIndexOf(u'/') + 1);
    if (data().pathToPathID(folder) < 0) (void)data().insertpath(folder);
    EXPECT_TRUE(data().insertFileIntoDB(fullName));
    return data().fullNameToFileID(fullName);
  }
  // Text files (*.txt) are catalogued too, stored as the given method says.
  void catalogueTextFiles(std::int8_t storage = TFormatRecord::kStorageLink) {
    TFormatRecord texts;
    texts.extensions = QStringLiteral("*.txt;");
    texts.defaultStorage = storage;
    formats.setFormatRecord(VKLType::Text, texts);
  }
  qint64 count(const char* sql) { return data().db().queryValue(QString::fromLatin1(sql)).toLongLong(); }

  TFormatRegistry formats;
  TFakeVolumes volumes;
  TScriptedRecordDialogs dialogs;
};
