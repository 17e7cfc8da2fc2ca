/*
 * Makes the program run once per user over a local socket. A later start calls sendToRunning,
 * which sends the encode form of its arguments and waits for a short acknowledgement. The first
 * start calls listen, and each incoming connection is checked against the peer's user id. The
 * message may arrive in pieces, so it is gathered in a QDataStream transaction, checked by decode,
 * acknowledged and emitted as argumentsReceived. sendToRunning must be tried before listen,
 * because listen removes a socket it cannot bind to.
 */
#include "TSingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr quint32 kMagic = 0x54466831;  // "TFh1"
// Magic, count and the arguments in UTF-16 with their lengths.
constexpr qint64 kMaxMessage = 8 + TSingleInstance::kMaxArguments * (4 + 2 * TSingleInstance::kMaxArgumentLength);
// The listener writes these bytes only after decode accepts a message; sendToRunning reads exactly
// this many and compares them.
const QByteArray kAck = QByteArrayLiteral("OK");

// The uid comes from the kernel for the connected socket; if getsockopt fails, the peer counts as
// another user and is refused.
bool peerIsSameUser(const QLocalSocket& socket) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  const auto fd = static_cast<int>(socket.socketDescriptor());
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == getuid();
}

}  // namespace

TSingleInstance::TSingleInstance(const QString& name, QObject* parent) : QObject(parent) {
  if (QDir::isAbsolutePath(name)) {
    mSocketPath = name;
  } else {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    mSocketPath = runtime + u'/' + name;
  }
}

TSingleInstance::~TSingleInstance() {
  if (mServer) mServer->close();
}

// QDataStream writes each QString as a quint32 byte length and then UTF-16, so with 10 arguments
// of 300 characters, kMaxMessage is 8 + 10 × 604 = 6048 bytes.
QByteArray TSingleInstance::encode(const QStringList& arguments) {
  QByteArray message;
  QDataStream out(&message, QIODevice::WriteOnly);
  out << kMagic << static_cast<quint32>(arguments.size());
  for (const QString& argument : arguments) out << argument;
  return message;
}

// The size is checked before parsing, and trailing bytes after the last argument are rejected;
// arguments is assigned only on success, so the caller's list is left unchanged on any failure.
bool TSingleInstance::decode(const QByteArray& message, QStringList& arguments) {
  if (message.size() > kMaxMessage) return false;
  QDataStream in(message);
  quint32 magic = 0;
  quint32 count = 0;
  in >> magic >> count;
  if (in.status() != QDataStream::Ok || magic != kMagic || count > kMaxArguments) return false;
  QStringList result;
  for (quint32 i = 0; i < count; ++i) {
    QString argument;
    in >> argument;
    if (in.status() != QDataStream::Ok || argument.size() > kMaxArgumentLength) return false;
    result.append(argument);
  }
  if (!in.atEnd()) return false;
  arguments = result;
  return true;
}

// Streaming the QByteArray adds its own 4-byte length, which the listener's transaction waits for.
// The method is false on refusal, on any timeout, or on a wrong reply.
bool TSingleInstance::sendToRunning(const QStringList& arguments, int timeoutMs) const {
  QLocalSocket socket;
  socket.connectToServer(mSocketPath);
  if (!socket.waitForConnected(timeoutMs)) return false;
  const QByteArray message = encode(arguments);
  QDataStream stream(&socket);
  stream << message;
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // The reply may arrive in more than one read, so the loop waits until both bytes are there.
  while (socket.bytesAvailable() < kAck.size()) {
    if (!socket.waitForReadyRead(timeoutMs)) return false;
  }
  return socket.read(kAck.size()) == kAck;
}

bool TSingleInstance::isRunning(int timeoutMs) const {
  QLocalSocket socket;
  socket.connectToServer(mSocketPath);
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.disconnectFromServer();
  return true;
}

TStatus TSingleInstance::listen() {
  if (!mServer) {
    mServer = new QLocalServer(this);
    // Restricts the socket file to its owner; the credential check in acceptConnection still
    // applies.
    mServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(mServer, &QLocalServer::newConnection, this, &TSingleInstance::acceptConnection);
  }
  if (mServer->isListening()) return TStatus::ok();
  if (!mServer->listen(mSocketPath)) {
    // Nobody answered on the socket (the caller tried sendToRunning first), so
    // it was left by a run that ended without closing it.
    QLocalServer::removeServer(mSocketPath);
    if (!mServer->listen(mSocketPath))
      return TStatus::ioError(QStringLiteral("Cannot listen on %1: %2").arg(mSocketPath, mServer->errorString()));
  }
  return TStatus::ok();
}

void TSingleInstance::acceptConnection() {
  // Drains every pending connection, because one newConnection signal can stand for several.
  while (QLocalSocket* socket = mServer->nextPendingConnection()) {
    if (!peerIsSameUser(*socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // The extra 4 bytes are the QByteArray length prefix; anything beyond that cannot be a valid
      // hand-over.
      if (socket->bytesAvailable() > kMaxMessage + 4) {
        socket->abort();
        return;
      }
      QDataStream in(socket);
      // A partial read is rolled back, so the next readyRead starts again from the length prefix.
      in.startTransaction();
      QByteArray message;
      in >> message;
      if (!in.commitTransaction()) return;  // wait for the rest
      QStringList arguments;
      if (!decode(message, arguments)) {
        socket->abort();
        return;
      }
      // The reply is written before the signal, so the sender is not kept waiting on whatever the
      // slots do.
      socket->write(kAck);
      socket->flush();
      emit argumentsReceived(arguments);
    });
  }
}
