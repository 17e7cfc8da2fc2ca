#pragma once

#include "../catalog/CatalogFixture.h"

#include "catalog/TRecordSettingNames.h"
#include "formats/TFormatRegistry.h"
#include "formats/TFormatSupport.h"
#include "formats/TKnownFormatList.h"

#include <QBuffer>
#include <QImage>

// An open catalog with the default format settings, the one-time hints of
// insertion switched off, and a tree folder for pictures.
class IntakeFixture : public CatalogFixture {
protected:
  void SetUp() override {
    create();
    using namespace TRecordSettingNames;
    settings.writeBool(QString::fromLatin1(kWarningGroup), QString::fromLatin1(kFolderKeywordsHint), false);
    settings.writeBool(QString::fromLatin1(kWarningGroup), QString::fromLatin1(kMp3TagsHint), false);
    TKnownFormatList known;
    ASSERT_TRUE(known.read(paths.programData + QStringLiteral("formats.sdl"), prompter,
                           TFormatSupport::multimediaExtensions()));
    formats.GetDefaultSettings(known);
    data().setFormatRegistry(&formats);
    tree = home.file(QStringLiteral("pics"));
  }

  // A small real picture, different from every other one this test makes:
  // identical files would be caught as duplicates on insertion.
  static QByteArray pngBytes() {
    static int made = 0;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setText(QStringLiteral("n"), QStringLiteral("%1").arg(++made, 8, 10, QLatin1Char('0')));  // same size every time
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }

  qint64 count(const char* sql) { return data().db().queryValue(QString::fromLatin1(sql)).toLongLong(); }

  TFormatRegistry formats;
  QString tree;  // without a trailing "/"
};
