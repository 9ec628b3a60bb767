#pragma once

#include <QString>

#include <memory>

// A file opened through the platform: a local one or one on a share.
class PlatformFile
{
public:
    virtual ~PlatformFile() = default;
    // The number of bytes read, 0 at the end of the file, -1 on an error.
    virtual qint64 read(char *buffer, qint64 size) = 0;
    // The number of bytes written, -1 on an error.
    virtual qint64 write(const char *data, qint64 size) = 0;
    // False when what was written could not be completed.
    virtual bool close() = 0;
    // What went wrong in the last failed call.
    virtual QString errorString() const = 0;
};

// The calls through which the delivery reaches the network and the files. Paths
// are Windows-style texts: "\\HOST\SHARE\DIR\NAME" (HOST may carry ":PORT") names
// a file on a share; any other path is a file of this workstation.
class SharePlatform
{
public:
    // A connection to the server is open under other credentials.
    static constexpr int SessionCredentialConflict = 1219;

    virtual ~SharePlatform() = default;

    // Opens the connection "\\HOST\IPC$" with these credentials: 0 when it is open,
    // SessionCredentialConflict, or another non-zero code of the failure.
    virtual int addConnection(const QString &remoteName, const QString &password,
                              const QString &userName, const QString &domain) = 0;
    // Closes the connection "\\HOST\IPC$", if there is one.
    virtual void cancelConnection(const QString &remoteName) = 0;

    // The name of this workstation; throws AppError when it cannot be read.
    virtual QString localComputerName() = 0;

    // Null when the file cannot be opened.
    virtual std::unique_ptr<PlatformFile> openForReading(const QString &path) = 0;
    // Creates the file empty, replacing any file of that name; null on failure.
    virtual std::unique_ptr<PlatformFile> create(const QString &path) = 0;
    // Renames a file within its directory, replacing any file of the new name.
    virtual bool rename(const QString &from, const QString &to) = 0;
    virtual bool removeFile(const QString &path) = 0;
};
