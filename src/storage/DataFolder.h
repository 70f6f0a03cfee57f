#pragma once

#include <QString>

// The folder that holds the phone's stored files. Every read and every write first makes sure it
// exists; when its parent path is missing nothing is read or written.
class DataFolder
{
public:
    explicit DataFolder(QString path);

    const QString& path() const { return m_path; }
    QString filePath(const QString& fileName) const;

    // Creates the folder (0700) if needed, and takes an existing one of ours back to 0700. Returns false,
    // after printing "CreateDirectory failed (%d)\n" with the error code, when the parent path does not
    // exist. Any other failure is left to the read or write that follows.
    bool ensure() const;

    // The same check without the diagnostic line.
    bool ensureQuietly() const;

private:
    QString m_path;
};
