#pragma once

#include "delivery/DeliverySettings.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Settings of a Samba test server started by tests/servers/samba.sh: the one that
// ./test.sh starts (fromEnvironment()), or one a test starts for itself
// (OwnSambaServer). One share, whose directory is on this machine, and two users
// of it. Empty host when no server was started; a test then fails, it never skips:
//
//     QVERIFY2(!server.host.isEmpty(), SambaServer::NotStarted);
struct SambaServer
{
    struct Account
    {
        QString user;
        QString password;
    };

    static constexpr const char *NotStarted =
        "No Samba test server: run ./test.sh, or source tests/servers/samba.sh and call "
        "samba_start";

    QString host;
    int port = 0;
    QString share;    // its name
    QString shareDir; // its directory on this machine
    QString config;   // its configuration file, with its logs beside it
    Account first;
    Account second; // for a session under other credentials

    static SambaServer fromEnvironment();
    // From the variables that samba_start exports.
    static SambaServer fromVariables(const QProcessEnvironment &variables);

    // "\\host:port", the delivery's computer setting for the server.
    QString computer() const;

    // Delivery settings for a directory setting of this server, with the first
    // account's credentials.
    DeliverySettings deliverySettings(const QString &directory) const;

    // A directory of its own on the share, writable by the share's users; returns
    // the delivery's directory setting for it ("\share\name\"). Fatal when it cannot
    // be made.
    QString newShareDirectory(const QString &name) const;

    // Where a file of a delivery's directory setting lies on this machine.
    QString sharePath(const QString &directory, const QString &name) const;

    // The user names of every logon the server was offered so far, successful or
    // not, one entry a logon.
    QStringList logons() const;
};

// A Samba server of the test's own, with further lines for its [global] section
// (e.g. "server smb encrypt = off"), started as ./test.sh starts its server and
// stopped when this goes. Needs root, as that one does.
class OwnSambaServer
{
public:
    explicit OwnSambaServer(const QString &globalSettings = QString());
    ~OwnSambaServer();
    OwnSambaServer(const OwnSambaServer &) = delete;
    OwnSambaServer &operator=(const OwnSambaServer &) = delete;

    // Empty host when it could not be started; error then says why.
    const SambaServer &server() const { return m_server; }
    const QString &error() const { return m_error; }

private:
    SambaServer m_server;
    QString m_error;
};
