#pragma once

#include "storage/DataFolder.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

// A fresh data folder for one test, removed afterwards.
class TempDataFolder
{
public:
    TempDataFolder() : m_folder(m_dir.path() + QStringLiteral("/Quarn")) {}

    const DataFolder& folder() const { return m_folder; }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }
    // The folder that holds the data folder: for tests that need a parent of their own.
    QString root() const { return m_dir.path(); }
    // Leaves the folder behind, for another process to read.
    void keep() { m_dir.setAutoRemove(false); }

    QByteArray readFile(const QString& name) const
    {
        QFile file(filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        m_folder.ensure();
        QFile file(filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }

private:
    QTemporaryDir m_dir;
    DataFolder m_folder;
};
