/*
 * Hands a SQLite statement's rows from a reading thread to the caller in batches. start() builds a
 * Reader, runs its run() in a BesideTask on the second session, and waits until the thread reports
 * whether the statement got past preparing and binding; only then is a cursor made. The thread
 * fills flat batches and queues them in ready, waiting while batchesAhead of them are queued;
 * step() takes them one at a time and gives used ones back through spent. Reader's shared fields
 * are guarded by its mutex, and changed wakes either side after each change.
 */
#include "db/ReadAheadCursor.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/ReadBeside.h"
#include "db/SqliteCursor.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include <sqlite3.h>

namespace {

// With 3 columns a batch holds up to 1024 × 3 = 3072 values, one row's columns after another.
constexpr int rowsPerBatch = 1024;
// The thread waits in handOver() while this many batches are queued, so beyond them only the
// caller's batch and the one being filled exist.
constexpr std::size_t batchesAhead = 4; // what the thread may read ahead, and no more

} // namespace

struct ReadAheadCursor::Reader
{
    // Waiting until the thread knows; start() blocks on it, and announce() and fail() change it
    // only from Waiting, so the first answer stands.
    enum class Start { Waiting, Reading, NotReading };

    QString alias;
    QString statement;
    Bindings bindings;

    std::mutex mutex;
    std::condition_variable changed;
    Start start = Start::Waiting;
    QSqlRecord record;
    std::deque<QList<QVariant>> ready;
    // Batches the caller is done with, for the thread to release: their texts were
    // made by the thread's allocator, and go back to it cheaper from that thread.
    std::deque<QList<QVariant>> spent;
    bool done = false;
    QString error; // set when the reading failed
    bool stop = false;
    sqlite3 *handle = nullptr; // while the thread reads: for stopping its statement
    std::unique_ptr<BesideTask> task;

    // On the second session, in its thread. A statement that fails before its first
    // row leaves the reading to the caller's session, which then meets the same
    // failure itself.
    void run()
    {
        try {
            readAll(Connection::database(alias));
        } catch (const AppError &failure) {
            fail(failure.text());
        } catch (...) {
            fail(QString());
        }
    }

    void readAll(const QSqlDatabase &db)
    {
        std::optional<SqliteCursor> cursor;
        try {
            cursor.emplace(db, statement);
            for (const auto &[name, value] : bindings)
                cursor->bind(name, value);
        } catch (const AppError &) {
            announce(Start::NotReading);
            return;
        }
        {
            const std::lock_guard lock(mutex);
            record = cursor->record();
            // The handle is published under the mutex so the destructor can interrupt the
            // statement while it steps.
            handle = SqliteCursor::handleOf(db);
        }
        announce(Start::Reading);
        const int columns = record.count();
        try {
            for (bool more = true; more;) {
                QList<QVariant> batch;
                batch.reserve(qsizetype(rowsPerBatch) * columns);
                // The count is tested before step(), so a full batch leaves more true without
                // reading past it; with exactly 2048 rows the third batch is empty and only sets
                // done.
                for (int rows = 0; rows < rowsPerBatch && (more = cursor->step()); ++rows)
                    for (int column = 0; column < columns; ++column)
                        batch << cursor->value(column);
                if (!handOver(std::move(batch), !more))
                    break;
            }
        } catch (...) {
            // The handle is cleared whether the reading ends or throws, so the destructor's
            // interrupt no longer reaches the statement.
            forget();
            throw;
        }
        forget();
    }

    // False once the caller has stopped reading.
    bool handOver(QList<QVariant> batch, bool last)
    {
        std::deque<QList<QVariant>> released;
        {
            std::unique_lock lock(mutex);
            // Blocks while batchesAhead batches wait; the destructor's stop releases it.
            changed.wait(lock, [this] { return stop || ready.size() < batchesAhead; });
            if (stop)
                return false;
            if (!batch.isEmpty())
                ready.push_back(std::move(batch));
            done = last;
            // The spent batches are destroyed when released goes out of scope, after the mutex is
            // let go, on this thread.
            released.swap(spent);
        }
        changed.notify_all();
        return true;
    }

    // The statement is finished: no one may stop it any more.
    void forget()
    {
        const std::lock_guard lock(mutex);
        handle = nullptr;
    }

    void announce(Start how)
    {
        {
            const std::lock_guard lock(mutex);
            if (start == Start::Waiting)
                start = how;
        }
        changed.notify_all();
    }

    void fail(const QString &text)
    {
        {
            const std::lock_guard lock(mutex);
            // An empty text gets a generic message, so step() can take a non-empty error to mean
            // failure; start leaves Waiting here too, so start() stops waiting even when the
            // failure came first.
            error = text.isEmpty() ? QStringLiteral("Stavek ni uspel.") : text;
            done = true;
            if (start == Start::Waiting)
                start = Start::NotReading;
        }
        changed.notify_all();
    }
};

std::unique_ptr<ReadAheadCursor> ReadAheadCursor::start(const QSqlDatabase &db,
                                                        const QString &alias,
                                                        const QString &statement,
                                                        const Bindings &bindings)
{
    auto reader = std::make_unique<Reader>();
    reader->alias = alias;
    reader->statement = statement;
    reader->bindings = bindings;
    reader->task = std::make_unique<BesideTask>(db, alias, [r = reader.get()] { r->run(); });
    if (!reader->task->started())
        return nullptr;
    Reader::Start started;
    QSqlRecord record;
    {
        std::unique_lock lock(reader->mutex);
        // run() always ends in announce() or fail(), and both leave Waiting, so this wait ends.
        reader->changed.wait(lock, [&] { return reader->start != Reader::Start::Waiting; });
        started = reader->start;
        record = reader->record;
    }
    if (started == Reader::Start::Reading)
        return std::unique_ptr<ReadAheadCursor>(
            new ReadAheadCursor(std::move(reader), std::move(record)));
    // Resetting the task joins the thread, whose work has already returned.
    reader->task.reset();
    return nullptr;
}

ReadAheadCursor::ReadAheadCursor(std::unique_ptr<Reader> reader, QSqlRecord record)
    : m_reader(std::move(reader)), m_record(std::move(record))
{}

ReadAheadCursor::~ReadAheadCursor()
{
    {
        const std::lock_guard lock(m_reader->mutex);
        m_reader->stop = true;
        // The handle is set only between publishing the record and forget(), both under this
        // mutex, so the interrupt reaches only a statement still being read.
        if (m_reader->handle)
            sqlite3_interrupt(m_reader->handle);
    }
    m_reader->changed.notify_all();
    // Joins the thread; an error it records after being stopped is not read.
    m_reader->task.reset();
}

bool ReadAheadCursor::step()
{
    const int columns = m_record.count();
    // With 3 columns and a full batch of 3072 values: at row 1022, (1022 + 2) × 3 = 3072 fits and
    // the cursor moves to row 1023; at row 1023 it does not, and the next batch is fetched. m_row
    // starts at -1, so the first call always fetches.
    if (columns > 0 && (m_row + 2) * columns <= m_batch.size()) {
        ++m_row;
        return true;
    }
    Reader &reader = *m_reader;
    {
        std::unique_lock lock(reader.mutex);
        // Once done is set the thread takes no more spent batches, so the old batch is released
        // here when m_batch is replaced.
        if (!m_batch.isEmpty() && !reader.done)
            reader.spent.push_back(std::move(m_batch));
        // Queued batches are handed out before done is acted on, so rows read before a failure are
        // still delivered and the error is thrown only after them.
        reader.changed.wait(lock, [&] { return !reader.ready.empty() || reader.done; });
        if (!reader.ready.empty()) {
            m_batch = std::move(reader.ready.front());
            reader.ready.pop_front();
            m_row = 0;
        } else {
            m_batch.clear();
            m_row = -1;
        }
    }
    // Wakes the thread if it waits in handOver() for room in ready.
    reader.changed.notify_all();
    if (m_row == 0)
        return true;
    if (!reader.error.isEmpty())
        throw DbError(reader.error, reader.statement);
    return false;
}

bool ReadAheadCursor::isNull(int column) const
{
    // A null is taken to be a QVariant that holds no value.
    return !value(column).isValid();
}

QVariant ReadAheadCursor::value(int column) const
{
    // Row m_row starts at m_row × the column count in the flat batch; valid only after step()
    // returned true.
    return m_batch.at(m_row * m_record.count() + column);
}
