// The first dialog listens on a local socket; a later start connects, writes its path as UTF-8
// and closes. The path is read once the peer has closed, so it never arrives in pieces.
#include "compiler_ui/single_instance.h"

#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>

namespace zintra {

SingleInstance::SingleInstance(QString name) : m_name(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::passToRunning(const QString& path) const {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    // A socket file left by a dialog that is gone refuses the connection, so this start goes on to
    // listen itself.
    if (!socket.waitForConnected(2000)) return false;
    socket.write(path.toUtf8());
    socket.flush();
    socket.disconnectFromServer();
    // disconnectFromServer closes at once only when nothing is left to write; otherwise the wait
    // lets the path reach the listener before this process ends.
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(2000);
    return true;
}

bool SingleInstance::listen(std::function<void(const QString& path)> onMessage) {
    m_server = std::make_unique<QLocalServer>();
    // Only the same user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Removing the name first is what replaces a leftover socket file, on which listen would fail.
    QLocalServer::removeServer(m_name);
    if (!m_server->listen(m_name)) return false;
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(),
                     [server = m_server.get(), onMessage] {
                         // One signal can stand for several waiting connections, so all of them
                         // are taken.
                         while (QLocalSocket* socket = server->nextPendingConnection()) {
                             QObject::connect(socket, &QLocalSocket::disconnected, socket,
                                              [socket, onMessage] {
                                                  // The read happens only after the peer has closed,
                                                  // so the whole path is here; an empty read gives an
                                                  // empty path.
                                                  onMessage(QString::fromUtf8(socket->readAll()));
                                                  // deleteLater, since the socket is still inside its
                                                  // own signal.
                                                  socket->deleteLater();
                                              });
                         }
                     });
    return true;
}

QString SingleInstance::defaultName() {
    const QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeFolder.isEmpty()) return runtimeFolder + QStringLiteral("/zintra-compiler");
    // Without a runtime folder, the user id keeps the names of different users apart.
    return QStringLiteral("zintra-compiler-%1").arg(::getuid());
}

}  // namespace zintra
