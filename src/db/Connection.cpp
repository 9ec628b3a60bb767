#include "db/Connection.h"

#include "app/AppError.h"
#include "db/AliasConfig.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QHash<QString, Dialect> &dialects()
{
    static QHash<QString, Dialect> map;
    return map;
}

quint64 openedCount = 0;

QString connectionName(const QString &alias)
{
    return QStringLiteral("prenosgk:") + alias.toUpper();
}

QString streamName(const QString &alias)
{
    return connectionName(alias) + QStringLiteral(":stream");
}

QString odbcConnectString(const AliasConfig &config)
{
    // A bare data source name is used as it is; a connection string may carry the
    // server itself, so host and port are added only when the alias gives them.
    QString text = config.database;
    if (!config.host.isEmpty())
        text += QStringLiteral(";Server=") + config.host;
    if (config.port > 0)
        text += QStringLiteral(";Port=") + QString::number(config.port);
    return text;
}

} // namespace

namespace Connection {

void open(const QString &alias, const QString &user, const QString &password)
{
    const AliasConfig config = AliasConfig::forAlias(alias);
    const QString name = connectionName(alias);
    close(alias);

    if (config.driver == AliasConfig::Driver::Sqlite && !QFileInfo(config.database).isFile())
        throw AppError(QStringLiteral("The database file %1 does not exist.").arg(config.database));

    QSqlDatabase db = QSqlDatabase::addDatabase(config.qtDriver(), name);
    if (!db.isValid()) {
        QSqlDatabase::removeDatabase(name);
        throw AppError(
            QStringLiteral("The database driver %1 is not installed.").arg(config.qtDriver()));
    }
    switch (config.driver) {
    case AliasConfig::Driver::Sqlite:
        db.setDatabaseName(config.database);
        break;
    case AliasConfig::Driver::Postgresql:
        db.setDatabaseName(config.database);
        db.setHostName(config.host);
        if (config.port > 0)
            db.setPort(config.port);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        break;
    case AliasConfig::Driver::Odbc:
        db.setDatabaseName(odbcConnectString(config));
        break;
    }
    db.setUserName(user);
    db.setPassword(password);
    if (!db.open()) {
        const QString text = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw AppError(text);
    }
    dialects().insert(name, config.dialect);
    ++openedCount;
}

void close(const QString &alias)
{
    const QString stream = streamName(alias);
    if (QSqlDatabase::contains(stream)) {
        QSqlDatabase::database(stream, false).close();
        QSqlDatabase::removeDatabase(stream);
    }
    const QString name = connectionName(alias);
    if (!QSqlDatabase::contains(name))
        return;
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
    dialects().remove(name);
}

bool isOpen(const QString &alias)
{
    const QString name = connectionName(alias);
    return QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).isOpen();
}

QSqlDatabase database(const QString &alias)
{
    if (!isOpen(alias))
        throw AppError(QStringLiteral("There is no open database connection named %1.").arg(alias));
    return QSqlDatabase::database(connectionName(alias), false);
}

QSqlDatabase streamDatabase(const QString &alias)
{
    QSqlDatabase main = database(alias);
    if (main.driver()->dbmsType() != QSqlDriver::PostgreSQL)
        return main;
    const QString name = streamName(alias);
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase stream = QSqlDatabase::database(name, false);
        if (stream.isOpen())
            return stream;
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase stream = QSqlDatabase::cloneDatabase(main, name);
    if (!stream.open()) {
        const QString text = stream.lastError().text();
        stream = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw AppError(text);
    }
    return stream;
}

void beginReadSnapshot(const QString &alias)
{
    QSqlDatabase db = streamDatabase(alias);
    if (!db.transaction())
        throw AppError(db.lastError().text());
    // SQLite holds its snapshot from the first read to the end of the transaction by
    // itself; a server must be asked for it.
    QString isolation;
    switch (db.driver()->dbmsType()) {
    case QSqlDriver::SQLite:
        return;
    case QSqlDriver::PostgreSQL:
        isolation = QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
        break;
    default:
        isolation = QStringLiteral("SET TRANSACTION ISOLATION LEVEL SERIALIZABLE");
        break;
    }
    QSqlQuery query(db);
    if (!query.exec(isolation)) {
        const QString text = query.lastError().text();
        db.rollback();
        throw AppError(text);
    }
}

void endReadSnapshot(const QString &alias)
{
    // Nothing was written in it: rolling back ends it, also after a failed statement.
    streamDatabase(alias).rollback();
}

quint64 generation()
{
    return openedCount;
}

Dialect dialect(const QString &alias)
{
    return dialects().value(connectionName(alias), Dialect::Ansi);
}

} // namespace Connection
