/*
 * Runs a user-only local server at runtimeFolder/socketName. Each connection is read for one
 * newline-ended line, closed, and turned into a requested signal. The static send is the other
 * side: it connects, writes one line, and counts the request as taken once the server closes the
 * connection.
 */
#include "app/InstanceChannel.h"

#include <QLocalSocket>
#include <QPointer>

namespace {

const QByteArray kShow = QByteArrayLiteral("show");
const QByteArray kOpen = QByteArrayLiteral("open ");

} // namespace

InstanceChannel::InstanceChannel(QString runtimeFolder, QObject* parent)
    : QObject(parent), m_path(runtimeFolder + QLatin1Char('/') + socketName())
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    // Up to 8 connections can wait unaccepted at once.
    m_server.setMaxPendingConnections(8);
    connect(&m_server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
}

bool InstanceChannel::listen()
{
    // Removing a leftover socket file first keeps listen from failing because the path is already
    // in use.
    QLocalServer::removeServer(m_path);
    return m_server.listen(m_path);
}

void InstanceChannel::accept()
{
    // Every pending connection is drained on each signal, since one signal can stand for several.
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // A request still has no newline after more than kMaxRequestBytes, so the
                // connection is cut.
                if (socket->bytesAvailable() > kMaxRequestBytes)
                    socket->abort();
                return;
            }
            // readLine reads at most kMaxRequestBytes bytes. A longer line arrives cut off without
            // its newline and is dropped by the check below.
            const QByteArray line = socket->readLine(kMaxRequestBytes + 1);
            // Nothing is answered: closing tells the second start that its request was read.
            socket->abort();
            if (!line.endsWith('\n'))
                return;
            // trimmed removes the newline and surrounding spaces: "open sip:a\n" yields the
            // address "sip:a".
            const QByteArray request = line.trimmed();
            if (request == kShow)
                Q_EMIT requested(QString());
            else if (request.startsWith(kOpen))
                Q_EMIT requested(QString::fromUtf8(request.mid(kOpen.size())));
        });
    }
}

bool InstanceChannel::send(const QString& runtimeFolder, const QString& address, int timeoutMilliseconds)
{
    QLocalSocket socket;
    socket.connectToServer(runtimeFolder + QLatin1Char('/') + socketName());
    if (!socket.waitForConnected(timeoutMilliseconds))
        return false;
    // One line: an address cannot end the request early.
    QByteArray request = address.isEmpty() ? kShow : kOpen + address.toUtf8();
    request.replace('\n', ' ').replace('\r', ' ');
    socket.write(request + '\n');
    if (!socket.waitForBytesWritten(timeoutMilliseconds))
        return false;
    // The phone closes its end once it has read the line.
    return socket.state() == QLocalSocket::UnconnectedState ||
           socket.waitForDisconnected(timeoutMilliseconds);
}
