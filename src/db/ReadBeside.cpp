/*
 * Decides whether a SQLite file can be read on a second session that sees what the caller's
 * session sees, and runs such a reading. possible() checks the caller's session; BesideTask then
 * starts a thread that opens the alias's thread session, takes its read lock with takeReadLock()
 * and, only if that succeeds, runs the work and ends it with endRead(). The constructor waits on a
 * promise until the thread reports whether its lock was taken, so started() is known when it
 * returns.
 */
#include "db/ReadBeside.h"

#include "base/AppError.h"
#include "db/Connection.h"
#include "db/SqliteCursor.h"

#include <optional>

#include <sqlite3.h>

namespace {

// The session's journal, as SQLite names it ("delete", "wal", ...).
QByteArray journalMode(sqlite3 *handle)
{
    sqlite3_stmt *statement = nullptr;
    QByteArray mode;
    // A failed prepare or step leaves mode empty, which possible() treats as not possible.
    if (sqlite3_prepare_v2(handle, "PRAGMA main.journal_mode", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        mode = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return mode.toLower();
}

} // namespace

namespace ReadBeside {

bool possible(const QSqlDatabase &db)
{
    sqlite3 *handle = SqliteCursor::handleOf(db);
    if (!handle)
        return false;
    const char *file = sqlite3_db_filename(handle, "main");
    // An empty file name means a database without a file, which another session cannot open; the
    // state must be a read transaction, neither none nor write.
    if (!file || !*file || sqlite3_txn_state(handle, "main") != SQLITE_TXN_READ)
        return false;
    const QByteArray journal = journalMode(handle);
    return !journal.isEmpty() && journal != "wal";
}

bool takeReadLock(const QSqlDatabase &own)
{
    sqlite3 *handle = SqliteCursor::handleOf(own);
    if (!handle)
        return false;
    // A zero timeout makes a busy lock fail at once instead of waiting.
    sqlite3_busy_timeout(handle, 0);
    // BEGIN takes no lock yet; the read of sqlite_master takes it, and the state check confirms a
    // read lock is held.
    if (sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    if (sqlite3_exec(handle, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr) ==
            SQLITE_OK &&
        sqlite3_txn_state(handle, "main") == SQLITE_TXN_READ)
        return true;
    sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

void endRead(const QSqlDatabase &own)
{
    if (sqlite3 *handle = SqliteCursor::handleOf(own))
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace ReadBeside

BesideTask::BesideTask(const QSqlDatabase &db, const QString &alias, std::function<void()> work)
{
    if (!ReadBeside::possible(db))
        return;
    std::promise<bool> locked;
    std::future<bool> started = locked.get_future();
    // locked is captured by reference; the constructor waits in started.get(), and the thread uses
    // it only before that returns.
    m_thread = std::thread([this, alias, work = std::move(work), &locked] {
        std::optional<Connection::ThreadSession> session;
        try {
            session.emplace(alias);
        } catch (const AppError &) {
            locked.set_value(false);
            return;
        }
        const QSqlDatabase own = Connection::database(alias);
        if (!ReadBeside::takeReadLock(own)) {
            locked.set_value(false);
            return;
        }
        locked.set_value(true);
        try {
            work();
        } catch (...) {
            // The work's exception is kept for wait(); endRead() still runs after it.
            m_failure = std::current_exception();
        }
        ReadBeside::endRead(own);
    });
    m_started = started.get();
    if (!m_started) {
        // The thread has already returned after reporting false.
        m_thread.join();
        m_waited = true;
    }
}

BesideTask::~BesideTask()
{
    if (!m_waited && m_thread.joinable())
        m_thread.join();
}

void BesideTask::wait()
{
    if (!m_waited) {
        m_thread.join();
        m_waited = true;
    }
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
}
