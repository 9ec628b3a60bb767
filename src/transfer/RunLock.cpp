#include "transfer/RunLock.h"

#include "base/AppError.h"
#include "base/Clock.h"
#include "db/Connection.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

RunLock::Holder thisRun(const QString &user)
{
    return {user, RunLock::workstation(), Clock::now()};
}

// The kernel's lock on a file beside the SQLite database, held by an open file
// description: closed, or the process gone, it is free again. The file holds the
// holder's description for whoever is refused.
class FileRunLock : public RunLock
{
public:
    explicit FileRunLock(int fd) : m_fd(fd) {}
    ~FileRunLock() override
    {
        if (ftruncate(m_fd, 0) != 0) {
            // The description stays; the lock goes with the descriptor all the same.
        }
        ::close(m_fd);
    }

    bool held() override { return true; }

    static std::unique_ptr<RunLock> take(const QString &databaseFile, const QString &user,
                                         QString *refusal)
    {
        // Named after the database file itself, so that an alias reaching it
        // through a link takes the same lock.
        const QString resolved = QFileInfo(databaseFile).canonicalFilePath();
        const QString path =
            (resolved.isEmpty() ? databaseFile : resolved) + QStringLiteral("-prenosgk.lock");
        struct stat database = {};
        if (::stat(QFile::encodeName(databaseFile).constData(), &database) != 0)
            fail(path, qt_error_string(errno));
        const int fd = openLockFile(path, database);
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (fcntl(fd, F_OFD_SETLK, &whole) != 0) {
            const int error = errno;
            if (error != EAGAIN && error != EACCES) {
                ::close(fd);
                fail(path, qt_error_string(error));
            }
            *refusal = refusalMessage(readHolder(fd));
            ::close(fd);
            return nullptr;
        }
        writeHolder(fd, thisRun(user));
        return std::make_unique<FileRunLock>(fd);
    }

private:
    [[noreturn]] static void fail(const QString &path, const QString &reason)
    {
        throw AppError(QStringLiteral("Ne morem zakleniti datoteke %1: %2").arg(path, reason));
    }

    // Whoever may write the database may take the lock: the file has the database
    // file's permissions (as SQLite's own journal does), and its owner may always
    // open it again. Set explicitly, whatever the umask.
    static mode_t lockMode(const struct stat &database)
    {
        return (database.st_mode & 0666) | S_IRUSR | S_IWUSR;
    }

    // The lock file, opened for the lock and its holder's description. Never
    // through a link planted at its name, nor a second name of another file (the
    // database's): the description is written into it. Its permissions follow the
    // database's where its owner runs; a user who cannot open it is told what to
    // change.
    static int openLockFile(const QString &path, const struct stat &database)
    {
        const QByteArray name = QFile::encodeName(path);
        const mode_t mode = lockMode(database);
        const auto open = [&] {
            return ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, mode);
        };
        int fd = open();
        int error = errno;
        if (fd < 0 && error == EACCES && ::access(name.constData(), F_OK) == 0) {
            if (!widenOwn(name, mode))
                refuseNarrow(path, mode);
            fd = open();
            error = errno;
        }
        if (fd < 0)
            fail(path, error == ELOOP ? QStringLiteral("na njenem mestu je simbolna povezava")
                                      : qt_error_string(error));
        struct stat lock = {};
        QString unfit;
        if (::fstat(fd, &lock) != 0)
            unfit = qt_error_string(errno);
        else if (!S_ISREG(lock.st_mode))
            unfit = QStringLiteral("na njenem mestu ni navadna datoteka");
        else if (lock.st_nlink != 1)
            unfit = QStringLiteral("datoteka ima še drugo ime (trdo povezavo)");
        if (!unfit.isEmpty()) {
            ::close(fd);
            fail(path, unfit);
        }
        if (lock.st_uid == ::geteuid())
            share(fd, lock, database, mode);
        return fd;
    }

    // The owner gives the file the database's permissions and group: a file made
    // under a umask, or while the database was read-only, would keep the others out.
    static void share(int fd, const struct stat &lock, const struct stat &database, mode_t mode)
    {
        if (lock.st_gid != database.st_gid && ::fchown(fd, uid_t(-1), database.st_gid) != 0) {
            // Not a member of the database's group: the permissions still hold for
            // whoever shares the file's own group.
        }
        if ((lock.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0) {
            // Only whoever cannot open the file is hindered, and is told so.
        }
    }

    // A lock file of the user's own that the user cannot write (made while the
    // database was read-only): opened to read, it gets the database's permissions.
    static bool widenOwn(const QByteArray &name, mode_t mode)
    {
        const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat lock = {};
        const bool widened = ::fstat(fd, &lock) == 0 && S_ISREG(lock.st_mode) &&
                             lock.st_nlink == 1 && lock.st_uid == ::geteuid() &&
                             ::fchmod(fd, mode) == 0;
        ::close(fd);
        return widened;
    }

    [[noreturn]] static void refuseNarrow(const QString &path, mode_t mode)
    {
        throw AppError(QStringLiteral("Ne morem zakleniti datoteke %1: njena dovoljenja so ožja od "
                                      "dovoljenj baze. Njen lastnik ali skrbnik naj ji da "
                                      "dovoljenja baze (chmod %2 %1).")
                           .arg(path, QString::number(mode, 8)));
    }

    static void writeHolder(int fd, const RunLock::Holder &holder)
    {
        const QByteArray text =
            (holder.user + QLatin1Char('\n') + holder.workstation + QLatin1Char('\n') +
             holder.since.toString(Clock::storedMoment) + QLatin1Char('\n'))
                .toUtf8();
        if (ftruncate(fd, 0) != 0 || pwrite(fd, text.constData(), size_t(text.size()), 0) < 0) {
            // Only the refused run's message would lack the holder's name.
        }
    }

    static RunLock::Holder readHolder(int fd)
    {
        char buffer[1024];
        const ssize_t read = pread(fd, buffer, sizeof buffer, 0);
        const QStringList fields =
            QString::fromUtf8(buffer, read > 0 ? read : 0).split(QLatin1Char('\n'));
        if (fields.size() < 3)
            return {};
        return {fields.at(0), fields.at(1), QDateTime::fromString(fields.at(2), Clock::storedMoment)};
    }

    int m_fd;
};

// On a server: row 1 of PRENOSGKZAKLEP, locked by an open transaction on a session
// of its own. A transaction's writes stay unseen until it ends, so the holder's
// description goes to row 2, committed on the program's connection.
class TableRunLock : public RunLock
{
public:
    TableRunLock(QString alias, RunLock::Holder holder)
        : m_alias(std::move(alias)), m_holder(std::move(holder))
    {}
    ~TableRunLock() override
    {
        try {
            clearDescription();
            // The session stays for the next run, as the program's other sessions do.
            session().rollback();
        } catch (const AppError &) {
            // The connection is gone, and the server ended the lock with it.
        }
    }

    bool held() override
    {
        QSqlQuery again(session());
        return again.exec(lockStatement) && again.next();
    }

    static std::unique_ptr<RunLock> take(const QString &alias, const QString &user,
                                         QString *refusal)
    {
        try {
            return tryTake(alias, user, refusal);
        } catch (const AppError &) {
            // The session kept from an earlier run may have been ended by the server
            // meanwhile: once more on a new one.
            Connection::closeOwnSession(alias, purpose);
            return tryTake(alias, user, refusal);
        }
    }

private:
    static inline const QString purpose = QStringLiteral("lock");
    static inline const QString lockStatement =
        QStringLiteral("SELECT ZAKLEP FROM PRENOSGKZAKLEP WHERE ZAKLEP=1 FOR UPDATE NOWAIT");

    static std::unique_ptr<RunLock> tryTake(const QString &alias, const QString &user,
                                            QString *refusal)
    {
        QSqlDatabase db = Connection::ownSession(alias, purpose);
        prepareTable(db);
        if (!db.transaction())
            throw AppError(db.lastError().text());
        QSqlQuery lock(db);
        if (lock.exec(lockStatement) && lock.next()) {
            auto taken = std::make_unique<TableRunLock>(alias, thisRun(user));
            taken->describe();
            return taken;
        }
        const QSqlError error = lock.lastError();
        lock.finish();
        db.rollback();
        if (error.type() == QSqlError::NoError || !lockedByAnother(error))
            throw AppError(QStringLiteral("Ne morem zakleniti tabele PRENOSGKZAKLEP.\n") +
                           (error.type() == QSqlError::NoError ? QStringLiteral("Vrstice 1 ni.")
                                                               : error.text()));
        *refusal = refusalMessage(describedHolder(db));
        return nullptr;
    }

    // The holder describes itself a moment after it took the lock, and clears its
    // description a moment before it lets go: a refused run that finds none looks
    // again for a little while.
    static RunLock::Holder describedHolder(const QSqlDatabase &db)
    {
        RunLock::Holder found = holder(db);
        for (int attempt = 0; attempt < 10 && found.user.isEmpty() && found.workstation.isEmpty();
             ++attempt) {
            QThread::msleep(50);
            found = holder(db);
        }
        return found;
    }

    QSqlDatabase session() const { return Connection::ownSession(m_alias, purpose); }

    // The table and its two rows, made by the first run that needs them. Two runs
    // doing so at once both try; one of them fails, which is what the other wanted.
    static void prepareTable(const QSqlDatabase &db)
    {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT ZAKLEP FROM PRENOSGKZAKLEP WHERE ZAKLEP=2")) &&
            query.next())
            return;
        query.exec(QStringLiteral("CREATE TABLE PRENOSGKZAKLEP (ZAKLEP INTEGER, UPORABNIK "
                                  "VARCHAR(128), POSTAJA VARCHAR(128), ZACETEK VARCHAR(19), "
                                  "PRIMARY KEY(ZAKLEP))"));
        for (int row : {1, 2})
            query.exec(QStringLiteral("INSERT INTO PRENOSGKZAKLEP (ZAKLEP) VALUES (%1)").arg(row));
    }

    // The server's word for a row another transaction holds: PostgreSQL's
    // lock_not_available, Oracle's ORA-00054 (through ODBC only in the text).
    static bool lockedByAnother(const QSqlError &error)
    {
        for (const char *code : {"55P03", "ORA-00054"})
            if (error.nativeErrorCode() == QLatin1String(code) ||
                error.text().contains(QLatin1String(code)))
                return true;
        return error.databaseText().contains(QLatin1String("could not obtain lock"));
    }

    // Committed on the program's connection, which has no transaction open yet.
    void describe() const
    {
        QSqlQuery update(Connection::database(m_alias));
        update.prepare(QStringLiteral(
            "UPDATE PRENOSGKZAKLEP SET UPORABNIK=?, POSTAJA=?, ZACETEK=? WHERE ZAKLEP=2"));
        update.addBindValue(m_holder.user);
        update.addBindValue(m_holder.workstation);
        update.addBindValue(m_holder.since.toString(Clock::storedMoment));
        if (!update.exec())
            throw AppError(update.lastError().text());
    }

    // Only while the description still names this run: a lost lock may have passed on.
    void clearDescription() const
    {
        QSqlQuery clear(Connection::database(m_alias));
        clear.prepare(QStringLiteral("UPDATE PRENOSGKZAKLEP SET UPORABNIK=NULL, POSTAJA=NULL, "
                                     "ZACETEK=NULL WHERE ZAKLEP=2 AND ZACETEK=?"));
        clear.addBindValue(m_holder.since.toString(Clock::storedMoment));
        clear.exec();
    }

    static RunLock::Holder holder(const QSqlDatabase &db)
    {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral(
                "SELECT UPORABNIK, POSTAJA, ZACETEK FROM PRENOSGKZAKLEP WHERE ZAKLEP=2")) ||
            !query.next())
            return {};
        return {query.value(0).toString(), query.value(1).toString(),
                QDateTime::fromString(query.value(2).toString(), Clock::storedMoment)};
    }

    QString m_alias;
    RunLock::Holder m_holder;
};

} // namespace

namespace {

// The aliases whose lock this process holds: a second run of the same process
// (a delivery asked for from the window's menu during a run) is refused here, as
// the lock's own session would not refuse it.
QSet<QString> &heldHere()
{
    static QSet<QString> aliases;
    return aliases;
}

// Releases the lock, and lets this process take it again.
class HeldHere : public RunLock
{
public:
    HeldHere(std::unique_ptr<RunLock> lock, QString alias)
        : m_lock(std::move(lock)), m_alias(std::move(alias))
    {
        heldHere().insert(m_alias);
    }
    ~HeldHere() override { heldHere().remove(m_alias); }
    bool held() override { return m_lock->held(); }

private:
    std::unique_ptr<RunLock> m_lock;
    QString m_alias;
};

} // namespace

std::unique_ptr<RunLock> RunLock::take(const QString &alias, const QString &user, QString *refusal)
{
    const QString key = alias.toUpper();
    if (heldHere().contains(key)) {
        *refusal = refusalMessage({});
        return nullptr;
    }
    const QString databaseFile = Connection::sqliteFile(alias);
    std::unique_ptr<RunLock> lock = databaseFile.isEmpty()
                                        ? TableRunLock::take(alias, user, refusal)
                                        : FileRunLock::take(databaseFile, user, refusal);
    if (!lock)
        return nullptr;
    return std::make_unique<HeldHere>(std::move(lock), key);
}

QString RunLock::workstation()
{
    return QSysInfo::machineHostName();
}

QString RunLock::refusalMessage(const Holder &holder)
{
    if (holder.user.isEmpty() && holder.workstation.isEmpty())
        return QStringLiteral("Prenos ni mogoč, ker v isti bazi že poteka drug prenos. "
                              "Poskusite znova, ko se konča.");
    return QStringLiteral("Prenos ni mogoč, ker v isti bazi že poteka drug prenos: uporabnik %1 "
                          "na postaji %2, od %3. Poskusite znova, ko se konča.")
        .arg(holder.user, holder.workstation,
             holder.since.toString(Clock::shownMoment));
}
