/*
 * Opens the database a command writes, under one fixed Qt connection name, and creates the
 * back-office schema in it. A SQLite target is built in a ".part" file beside the named file, and
 * finish renames it into place. A PostgreSQL target is an existing database, checked for old
 * tables, which are dropped only with force. The constructor's catch and the destructor both call
 * discard, so a failure leaves no open connection and no build file. Calls run in a set order:
 * construct, write through database(), then finish.
 */
#include "ToolTarget.h"

#include "BackOfficeSchema.h"
#include "ToolOptions.h"
#include "ToolSql.h"
#include "base/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>

#include <filesystem>
#include <system_error>

namespace {

// database() and close() look the connection up by this name rather than holding a QSqlDatabase
// themselves.
const QString connectionName = QStringLiteral("prenosgk-tools");
// The program's own registry of transfers: it describes bookings that --force replaces.
const QString transferRegistry = QStringLiteral("PRENOSGKNOV");

// Errors here are AppError, not UsageError, so a bad setting exits with status 1. For a port such
// as "abc", toInt clears ok and the throw follows.
void applySetting(QSqlDatabase &db, const QString &key, const QString &value)
{
    if (key == QLatin1String("host")) {
        db.setHostName(value);
    } else if (key == QLatin1String("port")) {
        bool ok = false;
        db.setPort(value.toInt(&ok));
        if (!ok)
            throw AppError(QStringLiteral("--postgresql: vrata \"%1\" niso število.").arg(value));
    } else if (key == QLatin1String("dbname")) {
        db.setDatabaseName(value);
    } else if (key == QLatin1String("user")) {
        db.setUserName(value);
    } else if (key == QLatin1String("password")) {
        db.setPassword(value);
    } else {
        throw AppError(QStringLiteral("--postgresql: neznana nastavitev \"%1\" (znane so host, "
                                      "port, dbname, user in password).")
                           .arg(key));
    }
}

// The blank-separated key=value settings of a PostgreSQL connection.
void applySettings(QSqlDatabase &db, const QString &settings)
{
    // Splitting on single spaces means no value can contain a blank. Runs of spaces are skipped.
    const QStringList parts = settings.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        // equals is -1 when there is no '=' and 0 for an empty key such as "=x"; both are
        // rejected. An empty value, as in "password=", is accepted.
        if (equals < 1)
            throw AppError(
                QStringLiteral("--postgresql: \"%1\" ni nastavitev v obliki ključ=vrednost.")
                    .arg(part));
        // Only the first '=' splits the part, so "password=a=b" sets the value "a=b".
        applySetting(db, part.left(equals), part.mid(equals + 1));
    }
    // Only dbname is required. The other settings are left to the driver's defaults.
    if (db.databaseName().isEmpty())
        throw AppError(QStringLiteral("--postgresql: manjka nastavitev dbname."));
}

// The name is lowercased because PostgreSQL folds unquoted identifiers to lower case. Found names
// are returned in their given case and order.
QStringList existingTables(const QSqlDatabase &db, const QStringList &names)
{
    QStringList found;
    for (const QString &name : names) {
        const QVariant count = ToolSql::scalar(
            db, QStringLiteral("SELECT COUNT(*) FROM information_schema.tables"
                               " WHERE table_schema = current_schema() AND table_name = '%1'")
                    .arg(name.toLower()));
        if (count.toLongLong() > 0)
            found << name;
    }
    return found;
}

} // namespace

// Whether m_sqliteFile is empty chooses the backend for the object's whole life. A destructor does
// not run when a constructor throws, so the catch calls discard itself before rethrowing.
ToolTarget::ToolTarget(const ToolOptions &options) : m_sqliteFile(options.sqliteFile)
{
    try {
        if (!m_sqliteFile.isEmpty())
            openSqlite(options.force);
        else
            openPostgres(options.postgres, options.force);
        BackOfficeSchema::create(database());
    } catch (...) {
        discard();
        throw;
    }
}

ToolTarget::~ToolTarget()
{
    if (!m_finished)
        discard();
}

QSqlDatabase ToolTarget::database() const
{
    // Passing false looks up the existing connection without trying to open it.
    return QSqlDatabase::database(connectionName, false);
}

void ToolTarget::openSqlite(bool force)
{
    const QFileInfo target(m_sqliteFile);
    if (target.isDir())
        throw AppError(QStringLiteral("%1 je mapa.").arg(m_sqliteFile));
    if (target.exists() && !force)
        throw AppError(
            QStringLiteral("%1 že obstaja; z --force jo nadomestite.").arg(m_sqliteFile));
    // For example, "lb.sqlite" is built as "lb.sqlite.part".
    m_buildFile = m_sqliteFile + QStringLiteral(".part");
    // A file of that name is the remainder of a build that was cut short.
    if (QFileInfo::exists(m_buildFile) && !QFile::remove(m_buildFile))
        throw AppError(QStringLiteral("Ne morem zbrisati %1.").arg(m_buildFile));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(m_buildFile);
    if (!db.open())
        throw AppError(
            QStringLiteral("Ne morem narediti %1: %2").arg(m_buildFile, db.lastError().text()));
}

void ToolTarget::openPostgres(const QString &settings, bool force)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    if (!db.isValid())
        throw AppError(QStringLiteral("Gonilnik Qt za PostgreSQL (QPSQL) ni nameščen."));
    applySettings(db, settings);
    // The name is kept for messages and description(), which are still needed after the connection
    // is closed.
    m_postgresDatabase = db.databaseName();
    // libpq counts this timeout in seconds.
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db.open())
        throw AppError(QStringLiteral("Ne morem odpreti baze PostgreSQL %1: %2")
                           .arg(m_postgresDatabase, db.lastError().text()));
    // Only tables that exist are dropped, so no DROP fails on a missing table. The emptiness check
    // below is skipped. Without force, the registry is not checked.
    if (force) {
        const QStringList drop =
            existingTables(db, BackOfficeSchema::tableNames() << transferRegistry);
        for (const QString &table : drop)
            ToolSql::exec(db, QStringLiteral("DROP TABLE ") + table);
        return;
    }
    const QStringList backOffice = existingTables(db, BackOfficeSchema::tableNames());
    if (!backOffice.isEmpty())
        throw AppError(QStringLiteral("V bazi %1 so tabele zaledne pisarne že (%2); z --force jih "
                                      "zbrišete.")
                           .arg(m_postgresDatabase, backOffice.join(QStringLiteral(", "))));
}

// The connection is closed before the rename so SQLite no longer has the file open. m_finished is
// set first, so the destructor never discards after this point; if the rename fails, the build
// file is removed here instead.
void ToolTarget::finish()
{
    close();
    m_finished = true;
    if (m_buildFile.isEmpty())
        return;
    std::error_code error;
    // A rename replaces an older file in one step: it is never half old, half new.
    std::filesystem::rename(QFile::encodeName(m_buildFile).toStdString(),
                            QFile::encodeName(m_sqliteFile).toStdString(), error);
    if (error) {
        QFile::remove(m_buildFile);
        throw AppError(
            QStringLiteral("%1 ne more zasesti mesta %2: %3")
                .arg(m_buildFile, m_sqliteFile, QString::fromLocal8Bit(error.message().c_str())));
    }
}

QString ToolTarget::description() const
{
    if (!m_sqliteFile.isEmpty())
        return m_sqliteFile;
    return QStringLiteral("Baza PostgreSQL ") + m_postgresDatabase;
}

// The contains check lets close run twice, as when discard follows finish. The handle from
// database() is a temporary, so no copy is alive when removeDatabase runs.
void ToolTarget::close()
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    database().close();
    QSqlDatabase::removeDatabase(connectionName);
}

// For PostgreSQL, m_buildFile is empty, so only the connection is closed and any tables created
// stay in the database.
void ToolTarget::discard()
{
    close();
    if (!m_buildFile.isEmpty())
        QFile::remove(m_buildFile);
}
