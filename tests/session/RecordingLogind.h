#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

// A stand-in for logind's manager on a test's own bus: records every Inhibit request and hands out
// the write end of a pipe as the lock, keeping the read end, so that a test sees when the phone lets
// the lock go (the read end then reads end-of-file).
class RecordingLogind : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QList<QStringList> requests;
    QList<int> readEnds;

    ~RecordingLogind() override
    {
        for (int fd : readEnds)
            ::close(fd);
    }

    // True while the phone still holds lock `index`.
    bool held(int index) const
    {
        char byte;
        return ::read(readEnds.at(index), &byte, 1) < 0; // nothing written: "would block" until closed
    }

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode)
    {
        requests << QStringList{what, who, why, mode};
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return {};
        readEnds << ends[0];
        QDBusUnixFileDescriptor lock(ends[1]); // a duplicate: the server keeps no copy of its own
        ::close(ends[1]);
        return lock;
    }
};
