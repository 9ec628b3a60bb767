#pragma once

#include "transfer/BookingSelection.h"

#include <QList>

#include <memory>

class TDM;
class UserInterface;

// Stamps a new transfer's bookings with its number and records the transfer in
// the registry, in one transaction: both or neither.
//
// A month's stamps cost the database about as much as the file costs the
// program, so on a database server they are written from the start of the run,
// on a session of their own in a worker thread, while the file is being written.
// SQLite lets no one commit while the run still reads, so there, and wherever a
// second session is refused, finish() writes them all. Either way nothing is
// committed before finish(): a run that ends without it (stopped, failed) leaves
// every booking as it was. Until then the stamped bookings stay locked against
// other writers, as the rows of any open transaction do.
class BookingStamping
{
public:
    // Starts stamping the keys (the bookings the file carries) with the number.
    BookingStamping(TDM &dm, const TransferScope &scope, int number, QList<qint64> keys);
    // Rolls back whatever finish() has not committed; waits for the worker.
    ~BookingStamping();
    BookingStamping(const BookingStamping &) = delete;
    BookingStamping &operator=(const BookingStamping &) = delete;

    // Waits for the stamps (letting pending messages run), records the transfer
    // and commits. When any of it fails, everything is rolled back, the user is
    // told plainly that the file carries the number but its bookings were not
    // stamped nor the transfer recorded, and false comes back.
    bool finish(UserInterface &ui);

    struct Failure;
    struct Job;

private:
    class Worker;

    TDM &m_dm;
    std::unique_ptr<Job> m_job;
    std::unique_ptr<Worker> m_worker; // none: finish() does all the work
};
