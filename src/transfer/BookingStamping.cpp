#include "transfer/BookingStamping.h"

#include "base/ProgramSettings.h"
#include "base/StopToken.h"
#include "base/UserInterface.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "db/DbError.h"
#include "db/LockWait.h"
#include "transfer/BookingMarking.h"
#include "transfer/TransferRegistry.h"

#include <QSqlError>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>

struct BookingStamping::Job
{
    QString alias;
    TransferScope scope;
    int number = 0;
    QList<qint64> keys;
    int lockWaitSeconds = 0;
    // Set by finish() before it lets the commit go ahead; the id once written.
    TransferJournal::Entry journal;
    int journalId = 0;
};

struct BookingStamping::Failure
{
    QString purpose; // what was being done, in the user's words
    QString text;
    bool gaveUpWaiting = false; // the bookings were locked too long, or the user ended the wait
};

namespace {

using Failure = BookingStamping::Failure;
using Job = BookingStamping::Job;

// Every key the run read must carry the number: a booking stamped meanwhile by
// someone else would go to the general ledger twice.
void checkStampedCount(qint64 stamped, const Job &job)
{
    if (stamped == job.keys.size())
        return;
    throw AppError(QStringLiteral("Označenih je bilo %1 knjižb, datoteka pa jih nosi %2: "
                                  "druge je medtem označil nekdo drug.")
                       .arg(stamped)
                       .arg(job.keys.size()));
}

// One transaction on the calling thread's session of the alias: the stamps, then,
// when commitWanted() says so once they are written, the registry row, the journal
// row and the commit. Anything else is rolled back. keepWaiting() is asked while a
// statement waits for locked bookings on this thread.
std::optional<Failure> stampAndRecord(Query &q, Job &job, const std::atomic_bool *abandoned,
                                      const std::function<bool()> &commitWanted,
                                      const std::function<bool()> &keepWaiting = {})
{
    q.setDatabaseName(job.alias);
    QSqlDatabase db = Connection::database(job.alias);
    QString purpose = QStringLiteral("začetek transakcije");
    if (!db.transaction())
        return Failure{purpose, db.lastError().text()};
    std::optional<LockWait> wait;
    try {
        wait.emplace(db, job.lockWaitSeconds, keepWaiting);
        purpose = QStringLiteral("označevanje knjižb s številko prenosa");
        const qint64 stamped = BookingMarking::stamp(q, job.number, job.keys, abandoned);
        if (!commitWanted()) {
            q.close();
            db.rollback();
            return std::nullopt;
        }
        checkStampedCount(stamped, job);
        purpose = QStringLiteral("vpis prenosa v PRENOSGKNOV");
        TransferRegistry::ShraniZgodovino(q, job.number, job.scope.from, job.scope.to);
        purpose = QStringLiteral("vpis prenosa v dnevnik PRENOSGKDNEVNIK");
        job.journalId = TransferJournal::record(q, job.journal);
        q.close();
        purpose = QStringLiteral("potrditev transakcije");
        if (!db.commit())
            throw DbError(db.lastError().text(), QStringLiteral("COMMIT"));
        return std::nullopt;
    } catch (const AppError &error) {
        q.close();
        db.rollback();
        return Failure{purpose, error.text(), wait && wait->gaveUp(error.text())};
    }
}

} // namespace

// The stamps on a session of their own, in a thread that waits, once they are
// written, for the run to say whether to commit.
class BookingStamping::Worker
{
public:
    explicit Worker(Job &job)
    {
        std::future<bool> opened = m_opened.get_future();
        std::future<bool> decision = m_commitWanted.get_future();
        m_result =
            std::async(std::launch::async, [this, &job, decision = std::move(decision)]() mutable {
                return run(job, decision);
            });
        m_started = opened.get();
    }

    // False when the session could not be opened: the thread has nothing to do.
    bool started() const { return m_started; }

    std::optional<Failure> commit(UserInterface &ui, const QString &alias, const StopToken &stop)
    {
        m_decided = true;
        m_commitWanted.set_value(true);
        using namespace std::chrono_literals;
        while (m_result.wait_for(50ms) != std::future_status::ready) {
            ui.processPendingMessages();
            if (stop.requested())
                cancelStatement(alias);
        }
        return m_result.get();
    }

    void abandon(const QString &alias)
    {
        m_abandoned = true;
        cancelStatement(alias);
        if (!m_decided)
            m_commitWanted.set_value(false);
        m_result.wait();
    }

private:
    std::optional<Failure> run(Job &job, std::future<bool> &decision)
    {
        std::optional<Connection::ThreadSession> session;
        try {
            session.emplace(job.alias);
        } catch (const AppError &) {
            m_opened.set_value(false);
            return std::nullopt;
        }
        m_sessionId = LockWait::sessionId(Connection::database(job.alias));
        m_opened.set_value(true);
        Query q(QStringLiteral("Q2"));
        return stampAndRecord(q, job, &m_abandoned, [&] {
            m_stampsWritten = true;
            return decision.get();
        });
    }

    // A stamping statement waiting for locked bookings is ended from the program's
    // connection, once; the worker then rolls back. Once the stamps are written the
    // worker waits for no lock, and its rollback or commit is left alone.
    void cancelStatement(const QString &alias)
    {
        if (m_cancelled || m_stampsWritten || !Connection::isOpen(alias))
            return;
        m_cancelled = true;
        LockWait::cancel(Connection::database(alias), m_sessionId);
    }

    std::promise<bool> m_opened;
    std::promise<bool> m_commitWanted;
    std::atomic_bool m_abandoned = false;
    std::atomic_bool m_stampsWritten = false;
    std::future<std::optional<Failure>> m_result;
    QString m_sessionId; // written before m_opened is set
    bool m_started = false;
    bool m_decided = false;
    bool m_cancelled = false;
};

BookingStamping::BookingStamping(const QString &alias, const TransferScope &scope, int number,
                                 QList<qint64> keys, const StopToken &stop)
    : m_stop(stop),
      m_job(
          new Job{alias, scope, number, std::move(keys), ProgramSettings::lockWaitSeconds(), {}, 0})
{
    if (!Connection::writesBesideReads(m_job->alias))
        return;
    m_worker = std::make_unique<Worker>(*m_job);
    // A server that refuses one more session: the stamps wait for finish().
    if (!m_worker->started())
        m_worker.reset();
}

BookingStamping::~BookingStamping()
{
    if (m_worker)
        m_worker->abandon(m_job->alias);
}

bool BookingStamping::finish(UserInterface &ui, const TransferJournal::Entry &journal)
{
    m_job->journal = journal;
    const auto keepWaiting = [this, &ui] {
        ui.processPendingMessages();
        return !m_stop.requested();
    };
    Query q(QStringLiteral("Q2"));
    const std::optional<Failure> failure =
        m_worker ? m_worker->commit(ui, m_job->alias, m_stop)
                 : stampAndRecord(
                       q, *m_job, nullptr, [] { return true; }, keepWaiting);
    m_worker.reset();
    if (!failure)
        return true;
    if (m_stop.requested())
        return false;
    const QString waited =
        failure->gaveUpWaiting
            ? QStringLiteral("Knjižbe je zaklenila druga seja baze; prenos jih je čakal %1 s in "
                             "odnehal.\r")
                  .arg(m_job->lockWaitSeconds)
            : QString();
    // The server's text says what went wrong; the statement's text (a month's keys)
    // would bury it.
    m_failureMessage =
        QStringLiteral("Napaka pri azuriranju stevilke prenosa\r") +
        QStringLiteral("Ni uspelo: %1.\r").arg(failure->purpose) +
        QStringLiteral("\rDatoteka nosi številko prenosa %1, knjižbe pa niso označene z "
                       "njo in prenos ni vpisan v PRENOSGKNOV, zato datoteka ni bila "
                       "poslana.\r")
            .arg(m_job->number) +
        waited + failure->text;
    ui.showMessage(m_failureMessage);
    return false;
}

const QString &BookingStamping::failureMessage() const
{
    return m_failureMessage;
}

int BookingStamping::journalId() const
{
    return m_job->journalId;
}
