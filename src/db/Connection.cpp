#include "db/Connection.h"

#include "base/AppError.h"
#include "db/AliasConfig.h"
#include "db/OdbcConnectString.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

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

// The sessions the calling thread holds of its own, by connection name of the alias.
thread_local QHash<QString, QString> threadSessions;

// The further sessions opened for an alias on the main thread, by connection name.
QHash<QString, QStringList> &ownSessions()
{
    static QHash<QString, QStringList> map;
    return map;
}

QString ownSessionName(const QString &alias, const QString &purpose)
{
    return connectionName(alias) + QLatin1Char(':') + purpose;
}

const QString streamPurpose = QStringLiteral("stream");

// The connect options of a PostgreSQL alias, in the client library's own words:
// each value in single quotes with its quotes and backslashes escaped, so that a
// path with blanks reaches it as written.
QString postgresOptions(const AliasConfig &config)
{
    QStringList options{QStringLiteral("connect_timeout=10")};
    for (const auto &[key, value] : config.tls) {
        QString quoted = value;
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        quoted.replace(QLatin1Char('\''), QStringLiteral("\\'"));
        options << key + QStringLiteral("='") + quoted + QLatin1Char('\'');
    }
    return options.join(QLatin1Char(';'));
}

// A connection added under the name, set up for the alias's database and the login.
QSqlDatabase configured(const AliasConfig &config, const QString &name, const QString &user,
                        const QString &password)
{
    // An ODBC login travels inside the connection string; one it cannot carry
    // fails before anything is added.
    const QString odbcName = config.driver == AliasConfig::Driver::Odbc
                                 ? OdbcConnectString::databaseName(config, user, password)
                                 : QString();
    QSqlDatabase db = QSqlDatabase::addDatabase(config.qtDriver(), name);
    if (!db.isValid()) {
        QSqlDatabase::removeDatabase(name);
        throw AppError(QStringLiteral("Gonilnik baze %1 ni nameščen.").arg(config.qtDriver()));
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
        db.setConnectOptions(postgresOptions(config));
        break;
    case AliasConfig::Driver::Odbc:
        db.setDatabaseName(odbcName);
        return db;
    }
    db.setUserName(user);
    db.setPassword(password);
    return db;
}

// Opens a connection just added; one that cannot be opened is removed again and
// the driver's text thrown.
QSqlDatabase opened(QSqlDatabase db)
{
    if (db.open())
        return db;
    const QString text = db.lastError().text();
    const QString name = db.connectionName();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    throw AppError(text);
}

// Closes a connection and forgets it; queries still on it become unusable.
void closeAndRemove(const QString &name)
{
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

[[noreturn]] void noConnection(const QString &alias)
{
    throw AppError(QStringLiteral("Odprte povezave z bazo z imenom %1 ni.").arg(alias));
}

} // namespace

namespace Connection {

void open(const QString &alias, const QString &user, const QString &password)
{
    const AliasConfig config = AliasConfig::forAlias(alias);
    const QString name = connectionName(alias);
    close(alias);

    if (config.driver == AliasConfig::Driver::Sqlite && !QFileInfo(config.database).isFile())
        throw AppError(QStringLiteral("Datoteka baze %1 ne obstaja.").arg(config.database));

    opened(configured(config, name, user, password));
    dialects().insert(name, config.dialect);
    ++openedCount;
}

void close(const QString &alias)
{
    const QString name = connectionName(alias);
    for (const QString &own : ownSessions().take(name))
        if (QSqlDatabase::contains(own))
            closeAndRemove(own);
    if (!QSqlDatabase::contains(name))
        return;
    closeAndRemove(name);
    dialects().remove(name);
}

bool isOpen(const QString &alias)
{
    const QString name = connectionName(alias);
    return QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).isOpen();
}

QSqlDatabase database(const QString &alias)
{
    const auto own = threadSessions.constFind(connectionName(alias));
    if (own != threadSessions.cend())
        return QSqlDatabase::database(own.value(), false);
    if (!isOpen(alias))
        noConnection(alias);
    return QSqlDatabase::database(connectionName(alias), false);
}

QSqlDatabase streamDatabase(const QString &alias)
{
    QSqlDatabase main = database(alias);
    if (main.driver()->dbmsType() != QSqlDriver::PostgreSQL)
        return main;
    return ownSession(alias, streamPurpose);
}

QSqlDatabase ownSession(const QString &alias, const QString &purpose)
{
    QSqlDatabase main = database(alias);
    const QString name = ownSessionName(alias, purpose);
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase own = QSqlDatabase::database(name, false);
        if (own.isOpen())
            return own;
        own = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase own = opened(QSqlDatabase::cloneDatabase(main, name));
    QStringList &names = ownSessions()[connectionName(alias)];
    if (!names.contains(name))
        names << name;
    return own;
}

void closeOwnSession(const QString &alias, const QString &purpose)
{
    const QString name = ownSessionName(alias, purpose);
    ownSessions()[connectionName(alias)].removeAll(name);
    if (QSqlDatabase::contains(name))
        closeAndRemove(name);
}

QString sqliteFile(const QString &alias)
{
    const QSqlDatabase db = database(alias);
    return db.driver()->dbmsType() == QSqlDriver::SQLite ? db.databaseName() : QString();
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

ThreadSession::ThreadSession(const QString &alias) : m_key(connectionName(alias))
{
    // Only by name: asked for from another thread, Qt hands out no connection.
    if (!QSqlDatabase::contains(m_key))
        noConnection(alias);
    m_name = m_key + QStringLiteral(":thread:") +
             QString::number(quintptr(QThread::currentThreadId()), 16);
    // The overload by name is the one Qt makes for cloning in another thread.
    opened(QSqlDatabase::cloneDatabase(m_key, m_name));
    threadSessions.insert(m_key, m_name);
}

ThreadSession::~ThreadSession()
{
    threadSessions.remove(m_key);
    closeAndRemove(m_name);
}

bool writesBesideReads(const QString &alias)
{
    return database(alias).driver()->dbmsType() != QSqlDriver::SQLite;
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
