#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Requests for the phone window from the command line or a second start: show the window, or show
// it and dial an address. They wait until sign-in is done. An address also waits for the
// registration, but no longer than the grace after sign-in: a link clicked at log-on dials once
// registered, while a link clicked on a phone that lost its registration long ago is refused at
// once. Of several waiting requests only the last address counts.
class LinkRequests : public QObject
{
    Q_OBJECT
public:
    struct Phone
    {
        std::function<bool()> signedIn;
        std::function<bool()> registered;
        std::function<void(const QString& address)> deliver; // empty address: show only
    };

    explicit LinkRequests(Phone phone, int registrationGraceMilliseconds = 15000, QObject* parent = nullptr);

    void request(const QString& address);
    bool pending() const { return m_pending; }

private:
    void poll();

    Phone m_phone;
    int m_grace;
    bool m_pending = false;
    QString m_address;
    QTimer m_poll;
    QElapsedTimer m_signedInFor;
};
