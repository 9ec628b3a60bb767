#pragma once

#include "delivery/DeliveryPaths.h"
#include "delivery/SmbEncryption.h"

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

// The calls through which the delivery reaches the network and the files. The
// source of a copy is only ever read from the workstation and its target only
// ever written on a share: the paths of the two kinds have types of their own.
class SharePlatform
{
public:
    // A connection to the server is open under other credentials.
    static constexpr int SessionCredentialConflict = 1219;
    // The connection requires encryption and the server cannot encrypt; it was not
    // given the credentials.
    static constexpr int EncryptionUnavailable = -2;

    virtual ~SharePlatform() = default;

    // Opens the connection "\\HOST\IPC$" with these credentials: 0 when it is open,
    // SessionCredentialConflict (also when it is open with another encryption),
    // EncryptionUnavailable, or another non-zero code of the failure.
    virtual int addConnection(const QString &remoteName, const QString &password,
                              const QString &userName, const QString &domain,
                              SmbEncryption encryption) = 0;
    // Closes the connection "\\HOST\IPC$", if there is one.
    virtual void cancelConnection(const QString &remoteName) = 0;

    // The name of this workstation; throws AppError when it cannot be read.
    virtual QString localComputerName() = 0;

    // A file of this workstation; null when it cannot be opened.
    virtual std::unique_ptr<PlatformFile> openForReading(const LocalPath &path) = 0;
    virtual bool removeLocalFile(const LocalPath &path) = 0;

    // The files on a share reached through an open connection to its server.
    // Creates the file empty, replacing any file of that name; null on failure.
    virtual std::unique_ptr<PlatformFile> create(const SharePath &path) = 0;
    // Opens a file for reading; null when it cannot be opened (errno-like code in
    // *error: ENOENT when there is no such file).
    virtual std::unique_ptr<PlatformFile> openShareFile(const SharePath &path, int *error) = 0;
    // Renames a file within its directory, replacing any file of the new name.
    virtual bool rename(const SharePath &from, const SharePath &to) = 0;
    virtual bool removeShareFile(const SharePath &path) = 0;
};
