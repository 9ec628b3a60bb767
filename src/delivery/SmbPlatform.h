#pragma once

#include "delivery/SharePlatform.h"

#include <map>

// The platform on the workstation's SMB client (libsmbclient). A connection to
// "\\HOST\IPC$" is an authenticated session with the server HOST (or HOST:PORT),
// proven by listing the server's shares; the files of that server are then
// reached through it. Sessions are kept per server, so a second connection to a
// server under other credentials or another encryption answers
// SessionCredentialConflict until the first is cancelled. Before a session is
// made the server is asked whether it can encrypt (SmbEncryptionProbe): one that
// cannot gets no credentials when encryption is required, and an unencrypted
// session when it is desired. Other connection failures answer the errno of the
// client.
class SmbPlatform : public SharePlatform
{
public:
    SmbPlatform();
    ~SmbPlatform() override;
    SmbPlatform(const SmbPlatform &) = delete;
    SmbPlatform &operator=(const SmbPlatform &) = delete;

    int addConnection(const QString &remoteName, const QString &password, const QString &userName,
                      const QString &domain, SmbEncryption encryption) override;
    void cancelConnection(const QString &remoteName) override;
    QString localComputerName() override;
    std::unique_ptr<PlatformFile> openForReading(const LocalPath &path) override;
    bool removeLocalFile(const LocalPath &path) override;
    std::unique_ptr<PlatformFile> create(const SharePath &path) override;
    std::unique_ptr<PlatformFile> openShareFile(const SharePath &path, int *error) override;
    bool rename(const SharePath &from, const SharePath &to) override;
    bool removeShareFile(const SharePath &path) override;

    class Context;

private:
    // The session with the server of the path, or none.
    std::shared_ptr<Context> contextOf(const SharePath &path) const;

    // By server, in lower case: computer names know no letter case.
    std::map<QString, std::shared_ptr<Context>> m_contexts;
};
