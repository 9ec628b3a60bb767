#pragma once

#include <QSqlDatabase>
#include <QString>

#include <exception>
#include <functional>
#include <future>
#include <thread>

// Reading a SQLite file on a second session, in a thread of its own, beside the
// caller's session: SQLite then works on one core for each.
//
// The second session must see what the caller's session sees. It does while the
// caller's session holds a read transaction that has read, on a file in a
// rollback journal: that transaction's read lock lets no session commit until it
// ends. Reading beside happens only then, and only when the second session takes
// its read lock at once: a writer that already waits for the caller's lock keeps
// new readers out until it has committed, and would otherwise wait for both.
namespace ReadBeside {

// Whether a second session of the file would see what db's session sees now.
bool possible(const QSqlDatabase &db);

// For the second session, in its own thread: its read lock, at once, in a
// transaction of its own. False when it cannot be taken (nothing is held then).
bool takeReadLock(const QSqlDatabase &own);
// Ends the second session's transaction, and with it its lock.
void endRead(const QSqlDatabase &own);

} // namespace ReadBeside

// One piece of reading done beside the caller's session of the alias: work() runs
// in a thread whose statements on the alias go to the second session.
class BesideTask
{
public:
    // Starts the work when the reading can be done beside db's session (see
    // above); started() says whether it did. Otherwise nothing runs.
    BesideTask(const QSqlDatabase &db, const QString &alias, std::function<void()> work);
    // Waits for the work (its failure is then dropped).
    ~BesideTask();
    BesideTask(const BesideTask &) = delete;
    BesideTask &operator=(const BesideTask &) = delete;

    bool started() const { return m_started; }
    // Waits for the work to end; throws what it threw.
    void wait();

private:
    std::thread m_thread;
    std::exception_ptr m_failure;
    bool m_started = false;
    bool m_waited = false;
};
