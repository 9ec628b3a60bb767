#pragma once

#include "transfer/BookingSelection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Query;
class UserInterface;

// The journal of transfer runs, table PRENOSGKDNEVNIK, which the program creates on
// first use (and completes with the columns a table of an earlier version lacks):
// one row for every run that took the run lock.
//
// A committed run's row (IZID empty) is a new transfer's, written in the
// transaction that stamps its bookings and records it in PRENOSGKNOV, so that it
// always has its registry row and its stamps, or a repeat's, written once its file
// is kept. Its delivery is written into the same row twice: that it started (the
// target, before the first byte leaves) and how it ended (after the rename). A
// committed new transfer's row without a delivery is one that never reached the
// general ledger: its kept file waits for "prenosgk --deliver N". A delivered
// repeat of it settles it (PORAVNAL names the repeat's row).
//
// Every other run that took the lock (no data, stopped, failed, its stamps rolled
// back) writes its row afterwards on its own, with IZID and RAZLOG saying what
// ended it and why; such a row is never a transfer to deliver.
//
// Moments are the workstation's local time as text "YYYY-MM-DD hh:mm:ss", written
// alike on every back end.
namespace TransferJournal {

// One run, as its row records it.
struct Entry
{
    int id = 0; // IDVNOSA
    QDateTime started;
    QDateTime ended;
    TransferScope scope; // new transfer: repeatNumber 0
    int number = 0;      // the number the file's lines carry
    QString user;
    QString workstation;
    QString file; // the general-ledger file as the run wrote it
    QString kept; // its copy in the archive
    qint64 lines = 0;
    QString sha256; // of the file, hexadecimal
    QDateTime delivered;
    QString target;  // where the delivery put it, or tried to
    QString failure; // why it was not delivered
    QDateTime deliveryStarted;
    QString outcome;   // IZID: empty for a committed run, else what ended it
    QString reason;    // RAZLOG: why it ended so
    int settledBy = 0; // PORAVNAL: the row of the repeat whose delivery settled it
    int replaced = 0;  // ZAMENJAN: the transfer whose file its delivery replaced

    bool newTransfer() const { return scope.repeatNumber == 0; }
};

// What a delivery of the run's file came to.
struct Delivery
{
    bool delivered = false;
    QString target;
    QString failure;
    int replaced = 0; // the transfer whose file at the target this one replaced
};

// Creates the table when it is missing, outside any transaction (on PostgreSQL a
// failed CREATE TABLE would spoil one). Throws DbError when it can be neither made
// nor found.
void ensureTable(const QString &alias);

// Writes the run's row on the query's connection, in its caller's transaction, and
// returns its IDVNOSA. Throws DbError.
int record(Query &q, const Entry &entry);

// Runs write (statements of this journal) in a transaction of its own whose
// statements wait for locked rows, on SQLite for readers, within
// ProgramSettings::lockWaitSeconds(), letting pending messages run meanwhile: on
// the program's connection, and once more on a new session, since the program's
// connection may have been lost. False when neither committed.
bool writeBounded(const QString &alias, const std::function<void(Query &)> &write,
                  UserInterface &ui);

// Writes into row id that its delivery to the target starts now: the end of the
// run and an earlier delivery's failure are cleared. Throws DbError.
void recordDeliveryStart(Query &q, int id, const QString &target);

// Writes the delivery's outcome and the end of the run into row id. Throws DbError.
void recordDelivery(Query &q, int id, const Delivery &delivery);

// Writes into row id that its file is at the target since that moment: found
// there, or delivered by the repeat of row settledBy (0: by itself). Throws DbError.
void recordSettled(Query &q, int id, const QDateTime &delivered, const QString &target,
                   int settledBy);

// Row id, when there is one.
std::optional<Entry> entry(Query &q, int id);

// The last committed row of new transfer n; none when the journal has no such row.
std::optional<Entry> newTransfer(Query &q, int number);

// The committed runs after row id that were delivered, oldest first.
QList<Entry> deliveredAfter(Query &q, int id);

// New transfers whose file was never delivered, lowest number first.
QList<Entry> undelivered(Query &q);

// The journal newest first, one run a line, tab-separated, after a header line.
QStringList lines(Query &q);

// A statement that gives, for each new transfer the journal knows, its number
// STPRENOSA, its activity DEJAVNOST by name, when its file was delivered
// DOSTAVLJENO ("ni dostavljen" when never) and where to CILJ, from its last
// committed row. Empty when the database has no journal.
QString newTransfersDelivery(const QString &alias);

// "Prenos <n> ni bil dostavljen ...": the notice of a new transfer that never
// reached the general ledger, naming its kept file and how to deliver it.
QString undeliveredNotice(int number, const QString &keptFile);

// How a kept transfer is delivered later, from the command line or the window:
// "z ukazom prenosgk --deliver N ali v oknu z menijem "Dostava prenosa"".
QString howToDeliver(int number);

// The notice of a new transfer whose delivery started and whose end was never
// recorded, while the target does not hold its kept bytes: the general ledger may
// have imported them already.
QString unrecordedNotice(int number, const QString &target, const QString &keptFile);

} // namespace TransferJournal
