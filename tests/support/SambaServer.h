#pragma once

#include <QString>

// Settings of the Samba test server that ./test.sh starts (tests/servers/samba.sh):
// one share, whose directory is on this machine, and two users of it. Empty host
// when no server was started; a test then fails, it never skips:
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
    Account first;
    Account second; // for a session under other credentials

    static SambaServer fromEnvironment();

    // "\\host:port", the delivery's computer setting for the server.
    QString computer() const;

    // A directory of its own on the share, writable by the share's users; returns
    // the delivery's directory setting for it ("\share\name\"). Fatal when it cannot
    // be made.
    QString newShareDirectory(const QString &name) const;

    // Where a file of a delivery's directory setting lies on this machine.
    QString sharePath(const QString &directory, const QString &name) const;
};
