#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

// How a second start reaches the running phone: a local socket in the user's runtime folder, beside
// the single-instance lock. The second start sends one line, "show" or "open <address>", and ends.
class InstanceChannel : public QObject
{
    Q_OBJECT
public:
    explicit InstanceChannel(QString runtimeFolder, QObject* parent = nullptr);

    static QString socketName() { return QStringLiteral("Quarn 1.1.3.socket"); }
    // Longest request line read; a longer one is dropped with its connection.
    static constexpr int kMaxRequestBytes = 4096;

    // Starts listening. Only the holder of the single-instance lock calls it, so a socket found there
    // was left by a phone that died and is replaced. False when the socket cannot be made.
    bool listen();

    // Hands `address` (empty: just show the window) to the running phone. False when no phone took
    // it within `timeoutMilliseconds`.
    static bool send(const QString& runtimeFolder, const QString& address, int timeoutMilliseconds = 3000);

Q_SIGNALS:
    // A second start asked for the window; `address` is empty for a plain "show".
    void requested(const QString& address);

private:
    void accept();

    QString m_path;
    QLocalServer m_server;
};
