#pragma once

#include "common/TStatus.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

// Makes the program run once per user. The first start listens on a local
// socket in the user's runtime folder (mode 0700, socket for the user only);
// a later start hands its arguments to it and ends. Connections from other
// users are refused by the peer's credentials, whatever the file modes say.
//
// Lives on the GUI thread; argumentsReceived is emitted there.
class TSingleInstance : public QObject {
  Q_OBJECT
public:
  static constexpr int kMaxArguments = 10;
  static constexpr int kMaxArgumentLength = 300;

  // name becomes the socket's file name in the runtime folder; a full path is used as is.
  explicit TSingleInstance(const QString& name = QStringLiteral("tallyframe.sock"),
                           QObject* parent = nullptr);
  ~TSingleInstance() override;

  QString socketPath() const { return mSocketPath; }

  // Hands the arguments to a running instance; true when it took them.
  bool sendToRunning(const QStringList& arguments, int timeoutMs = 3000) const;

  // Whether an instance is running (it answers on the socket); nothing is handed over.
  bool isRunning(int timeoutMs = 3000) const;

  // Becomes the running instance. A socket left by a crashed run is removed first.
  TStatus listen();

  // The wire form of a hand-over, and its checked reading (limits above).
  static QByteArray encode(const QStringList& arguments);
  static bool decode(const QByteArray& message, QStringList& arguments);

signals:
  void argumentsReceived(const QStringList& arguments);

private:
  void acceptConnection();

  QString mSocketPath;
  QLocalServer* mServer = nullptr;
};
