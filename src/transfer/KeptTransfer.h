#pragma once

struct DeliverySettings;
struct RunContext;
class QString;
class UserInterface;

// A new transfer recorded but never delivered (its delivery failed, or the program
// died before it ended) is delivered later from its kept file: "prenosgk --deliver
// N" and the window's menu "Dostava prenosa".
namespace KeptTransfer {

enum class Outcome
{
    Delivered,        // the kept file arrived whole; the journal says so
    NotDelivered,     // the delivery failed again; the journal says why
    NothingToDeliver, // no such transfer in the journal, or it was delivered already
                      // (also by a repeat of it)
    Overtaken,        // a later run was delivered to the same target since
    OtherRun,         // another run holds the database's run lock
};

// Delivers the kept file of new transfer n with the delivery settings given,
// under its original name, by the same copy rules as a run (a temporary name,
// renamed once complete), holding the run lock meanwhile, and records the
// delivery in the journal (deliverAndRecord). Bytes the target already holds are
// not sent again: the journal is completed (Delivered). A later run delivered to
// the same target since refuses the delivery, which would replace that run's file
// (Overtaken). The lock and the journal are the context's database's, the lock
// held in its user's name. Every outcome is told to the user. Throws AppError when the kept
// file is missing or no longer holds the bytes the journal recorded, and on
// database errors.
Outcome deliver(UserInterface &ui, const RunContext &context, int number,
                const DeliverySettings &settings);

// Tells the user of every new transfer that was never delivered, in one notice.
// One whose delivery started and whose end was never recorded is looked for at
// its target: where the target holds its kept bytes, the journal is completed
// and nothing is told; otherwise the notice says that its delivery started. The
// journal is the alias's database's, the target read with the settings' credentials.
void tellUndelivered(UserInterface &ui, const QString &alias, const DeliverySettings &settings);

} // namespace KeptTransfer
