#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// One copy of the phone per desktop session: a lock file named after the product and version in the
// user's runtime folder. The lock is held for as long as this object lives; a lock left by a process
// that died is taken over.
class SingleInstance
{
public:
    explicit SingleInstance(const QString& runtimeFolder);

    // False when another live process holds the lock or the lock cannot be made.
    bool acquire();

    static QString lockFileName() { return QStringLiteral("Quarn 1.1.3.lock"); }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
