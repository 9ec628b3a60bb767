#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

// One transfer run at a time per database. Several workstations and a scheduler
// share the database; two runs at once could take one transfer number for two
// files, or put the same bookings into two files. A run (new or repeat, any
// activity) and a delivery of a kept transfer hold this lock from before they
// touch any file to their end; whoever comes meanwhile is refused and told who
// runs.
//
// The database itself releases a lock whose holder died or lost its connection:
// on a server it is a row of the program's own table PRENOSGKZAKLEP locked by a
// transaction on a session of its own (SELECT ... FOR UPDATE NOWAIT, the same
// statement through ODBC); for SQLite, which has no row locks, it is a lock the
// kernel holds on a file beside the database file.
class RunLock
{
public:
    // Who holds the lock: the database user, the workstation and since when.
    struct Holder
    {
        QString user;
        QString workstation;
        QDateTime since;
    };

    // Takes the lock of the alias's database for this run of the database user.
    // When another run holds it, returns null and sets *refusal to the message that
    // says who runs. Other failures throw AppError.
    static std::unique_ptr<RunLock> take(const QString &alias, const QString &user,
                                         QString *refusal);

    // What a refused run is told.
    static QString refusalMessage(const Holder &holder);

    // The name of this workstation, as the lock and the journal give it.
    static QString workstation();

    virtual ~RunLock() = default;
    RunLock(const RunLock &) = delete;
    RunLock &operator=(const RunLock &) = delete;

    // Whether the lock is still held: a server may have ended the session that
    // holds it (a lost connection, an idle-transaction limit).
    virtual bool held() = 0;

protected:
    RunLock() = default;
};
