#pragma once

#include "transfer/BookingSelection.h"
#include "transfer/TransferJournal.h"

#include <QList>

#include <memory>

class StopToken;
class UserInterface;

// Stamps a new transfer's bookings with its number, records the transfer in the
// registry and writes its journal row, in one transaction: all or nothing. The
// transaction commits only when every key the run read was stamped and the number
// was still free in the registry.
//
// A month's stamps cost the database about as much as the file costs the
// program, so on a database server they are written from the start of the run,
// on a session of their own in a worker thread, while the file is being written.
// SQLite lets no one commit while the run still reads, so there, and wherever a
// second session is refused, finish() writes them all. Either way nothing is
// committed before finish(): a run that ends without it (stopped, failed) leaves
// every booking as it was. Until then the stamped bookings stay locked against
// other writers, as the rows of any open transaction do.
//
// Bookings another session holds locked are waited for at most
// ProgramSettings::lockWaitSeconds() (LockWait); the user's end command (the run's
// stop token, seen where pending messages run) ends such a wait.
class BookingStamping
{
public:
    // Starts stamping the keys (the bookings the file carries) with the number, on
    // the database of the alias.
    BookingStamping(const QString &alias, const TransferScope &scope, int number,
                    QList<qint64> keys, const StopToken &stop);
    // Rolls back whatever finish() has not committed; ends a wait for locked
    // bookings and waits for the worker.
    ~BookingStamping();
    BookingStamping(const BookingStamping &) = delete;
    BookingStamping &operator=(const BookingStamping &) = delete;

    // Waits for the stamps (letting pending messages run), records the transfer,
    // writes the journal row and commits. When any of it fails, everything is
    // rolled back, the user is told plainly that the file carries the number but
    // its bookings were not stamped nor the transfer recorded, and false comes
    // back; when the user ended the program meanwhile, false comes back without a
    // message.
    bool finish(UserInterface &ui, const TransferJournal::Entry &journal);

    // The journal row finish() wrote.
    int journalId() const;
    // What finish() told the user when it failed; empty otherwise.
    const QString &failureMessage() const;

    struct Failure;
    struct Job;

private:
    class Worker;

    const StopToken &m_stop;
    std::unique_ptr<Job> m_job;
    std::unique_ptr<Worker> m_worker; // none: finish() does all the work
    QString m_failureMessage;
};
