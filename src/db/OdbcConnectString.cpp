#include "db/OdbcConnectString.h"

#include "base/AppError.h"
#include "db/AliasConfig.h"

namespace {

// The alias's data source name or connection string; host and port are added only
// when the alias gives them, since a connection string may name the server itself.
QString aliasText(const AliasConfig &config)
{
    QString text = config.database;
    if (!config.host.isEmpty())
        text += QStringLiteral(";Server=") + config.host;
    if (config.port > 0)
        text += QStringLiteral(";Port=") + QString::number(config.port);
    return text;
}

// The connection string Qt's ODBC driver makes of a database name when it has no
// user and password to add.
QString qtConnectString(const QString &name)
{
    if (name.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        return QStringLiteral("FILEDSN=") + name;
    if (name.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
        name.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
        return name;
    return QStringLiteral("DSN=") + name;
}

QString braced(const QString &value)
{
    return QLatin1Char('{') + QString(value).replace(QLatin1Char('}'), QLatin1String("}}")) +
           QLatin1Char('}');
}

QString userValue(const QString &user)
{
    return user.contains(QLatin1Char(';')) || user.startsWith(QLatin1Char('{')) ? braced(user)
                                                                                : user;
}

} // namespace

namespace OdbcConnectString {

QString databaseName(const AliasConfig &config, const QString &user, const QString &password)
{
    // The string Qt has always made of the alias, with the login as Qt would add it,
    // but quoted.
    QString wanted = qtConnectString(aliasText(config));
    if (!user.isEmpty())
        wanted += QStringLiteral(";UID=") + userValue(user);
    if (!password.isEmpty())
        wanted += QStringLiteral(";PWD=") + braced(password);
    // A "Server=" inside a password changes what Qt puts before the name.
    for (const QLatin1String prefix :
         {QLatin1String(""), QLatin1String("DSN="), QLatin1String("FILEDSN=")}) {
        if (!wanted.startsWith(prefix))
            continue;
        const QString name = wanted.mid(prefix.size());
        if (qtConnectString(name) == wanted)
            return name;
    }
    throw AppError(QStringLiteral("Uporabniško ime ali geslo vsebuje \".dsn\": povezava ODBC "
                                  "bi ga vzela za datoteko vira podatkov."));
}

} // namespace OdbcConnectString
