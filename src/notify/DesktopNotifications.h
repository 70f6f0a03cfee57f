#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The desktop's notification service as the phone uses it. Handles are the phone's own, valid from
// show() on, whether or not a notification server ever answers.
class DesktopNotifications : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // What a notification is about: a call ringing now (urgent, the phone rings itself) or a call
    // that went unanswered (it stays until withdrawn or dismissed).
    enum class Kind
    {
        IncomingCall,
        MissedCall
    };

    // Shows a notification; `actions` holds pairs of key and label. Returns its handle (never 0).
    virtual int show(Kind kind, const QString& summary, const QString& body, const QStringList& actions) = 0;
    // Takes the notification off the screen; nothing happens for a handle already gone.
    virtual void withdraw(int handle) = 0;

Q_SIGNALS:
    void actionInvoked(int handle, const QString& key);
    // The user or the server closed it (not after withdraw()).
    void dismissed(int handle);
};
