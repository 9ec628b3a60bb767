#include "SambaServer.h"

#include <QDir>
#include <QFile>

SambaServer SambaServer::fromEnvironment()
{
    SambaServer server;
    server.host = qEnvironmentVariable("PRENOSGK_TEST_SMBHOST");
    server.port = qEnvironmentVariableIntValue("PRENOSGK_TEST_SMBPORT");
    server.share = qEnvironmentVariable("PRENOSGK_TEST_SMBSHARE");
    server.shareDir = qEnvironmentVariable("PRENOSGK_TEST_SMBDIR");
    server.first = {qEnvironmentVariable("PRENOSGK_TEST_SMBUSER"),
                    qEnvironmentVariable("PRENOSGK_TEST_SMBPASSWORD")};
    server.second = {qEnvironmentVariable("PRENOSGK_TEST_SMBUSER2"),
                     qEnvironmentVariable("PRENOSGK_TEST_SMBPASSWORD2")};
    return server;
}

QString SambaServer::computer() const
{
    return QStringLiteral("\\\\%1:%2").arg(host).arg(port);
}

QString SambaServer::newShareDirectory(const QString &name) const
{
    const QString path = shareDir + QLatin1Char('/') + name;
    // smbd writes as the connecting user, who is not the owner of the directory.
    if (!QDir().mkpath(path) || !QFile::setPermissions(path, QFileDevice::Permissions(0x7777)))
        qFatal("cannot prepare %s", qPrintable(path));
    return QLatin1Char('\\') + share + QLatin1Char('\\') + name + QLatin1Char('\\');
}

QString SambaServer::sharePath(const QString &directory, const QString &name) const
{
    QString relative = directory;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return shareDir + relative.mid(share.size() + 1) + name;
}
