#pragma once

#include "notify/DesktopNotifications.h"

#include <QList>

// The notification service as a list of what was shown and withdrawn; handles count from 1.
class RecordingNotifications : public DesktopNotifications
{
public:
    struct Shown
    {
        int handle;
        Kind kind;
        QString summary;
        QString body;
        QStringList actions;
    };
    QList<Shown> shown;
    QList<int> withdrawn;
    int next = 1;

    int show(Kind kind, const QString& summary, const QString& body, const QStringList& actions) override
    {
        shown.append({next, kind, summary, body, actions});
        return next++;
    }
    void withdraw(int handle) override { withdrawn << handle; }
};
