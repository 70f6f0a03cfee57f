#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Requests for the phone window from the command line, a second start or the desktop: show the
// window, or show it with a link's address. The phone comes forward at once (before sign-in, the
// login dialog does). An address waits for the sign-in and then until the phone can take it without
// disturbing the user (no box open, no call under way), and is only put in the number display: it is
// never dialled here. Of several waiting addresses only the last counts.
class LinkRequests : public QObject
{
    Q_OBJECT
public:
    struct Phone
    {
        std::function<bool()> signedIn;
        std::function<bool()> mustWait;     // a box is open or a call operation is under way
        std::function<void()> bringForward; // the phone window, or what stands before it
        std::function<void(const QString& address)> offer;
    };

    explicit LinkRequests(Phone phone, QObject* parent = nullptr);

    // `address` empty: show the window only.
    void request(const QString& address);
    bool pending() const { return m_showPending || !m_address.isEmpty(); }

private:
    void poll();

    Phone m_phone;
    bool m_showPending = false;
    QString m_address;
    QTimer m_poll;
};
