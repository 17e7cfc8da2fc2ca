/*
 * Covers the single-instance channel in two parts. The first is the message format: argument lists
 * are encoded and decoded, and anything over the count or length limit, garbage, or trailing bytes
 * is rejected. The second is the local-socket handover. A stale socket file must not block
 * `listen()`. A later instance on another thread can ask whether one runs, or send it arguments.
 * The first instance reports those arguments through `argumentsReceived` while the main thread
 * pumps events.
 */
#include "platform/TSingleInstance.h"

#include "TestFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <future>

TEST(TSingleInstance, MessageLimits) {
  QStringList back;
  const QStringList args{"/home/u/a.jpg", QStringLiteral(u"/Bilder/Straße.png")};
  ASSERT_TRUE(TSingleInstance::decode(TSingleInstance::encode(args), back));
  EXPECT_EQ(back, args);

  QStringList tooMany;
  // One argument past `kMaxArguments`, or one character past `kMaxArgumentLength`, makes `decode`
  // fail.
  for (int i = 0; i < TSingleInstance::kMaxArguments + 1; ++i) tooMany << "x";
  EXPECT_FALSE(TSingleInstance::decode(TSingleInstance::encode(tooMany), back));
  EXPECT_FALSE(TSingleInstance::decode(TSingleInstance::encode({QString(TSingleInstance::kMaxArgumentLength + 1, u'a')}), back));
  EXPECT_FALSE(TSingleInstance::decode("garbage", back));
  // A valid message followed by a single extra byte is rejected, so `decode` must consume the
  // input exactly.
  QByteArray trailing = TSingleInstance::encode(args) + "x";
  EXPECT_FALSE(TSingleInstance::decode(trailing, back));
}

TEST(TSingleInstance, SecondStartHandsOverItsArguments) {
  TTestDir dir;
  const QString socket = dir.file("tf.sock");
  TSingleInstance first(socket);
  // A socket file left by a crashed run must not stop the first start.
  TestFiles::write(socket, "stale");
  // With only a leftover file at the socket path, sending and the running check both fail within
  // their 200 ms timeouts.
  ASSERT_FALSE(first.sendToRunning({"nobody"}, 200));
  EXPECT_FALSE(first.isRunning(200));
  ASSERT_TRUE(first.listen());
  // Asking whether it runs hands nothing over.
  EXPECT_TRUE(std::async(std::launch::async, [&] { return TSingleInstance(socket).isRunning(); }).get());
  // The socket file must grant no read or write to group or others.
  EXPECT_EQ(QFile::permissions(socket) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
            QFile::Permissions());

  QStringList received;
  QObject::connect(&first, &TSingleInstance::argumentsReceived, [&](const QStringList& a) { received = a; });
  auto sent = std::async(std::launch::async, [&] { return TSingleInstance(socket).sendToRunning({"/x/a.jpg"}); });
  QElapsedTimer timer;
  timer.start();
  while (received.isEmpty() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_TRUE(sent.get());
  EXPECT_EQ(received, QStringList{"/x/a.jpg"});
}
