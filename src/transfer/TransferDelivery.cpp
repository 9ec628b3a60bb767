/*
 * Delivers a journaled transfer file to its share target and records the delivery in the transfer
 * journal. deliverAndRecord builds the target path and refuses a target wider than the journal's
 * column. Otherwise it calls deliver() with a callback that runs once the computer answered: for a
 * new transfer it first reads the target's head to learn which transfer it would replace, then
 * records the start. The outcome is written afterwards through TransferJournal::writeBounded,
 * which for a delivered repeat also settles the repeated transfer. targetHolds reads the target
 * back quietly to compare size and SHA-256.
 */
#include "transfer/TransferDelivery.h"

#include "base/Clock.h"
#include "base/UserInterface.h"
#include "db/Query.h"
#include "delivery/DeliverySettings.h"
#include "delivery/FileDelivery.h"
#include "delivery/ShareConnection.h"
#include "transfer/LedgerRecord.h"

namespace {

// Passes nothing on: a look at the target that fails leaves the delivery itself
// to tell why.
class Quiet : public UserInterface
{
public:
    void showMessage(const QString &) override {}
    void showError(const QString &) override {}
    void showStatus(const QString &) override {}
    void showProgress(int) override {}
    void hideProgress() override {}
    void processPendingMessages() override {}
    void showAccount(const QString &, const QStringList &) override {}
};

std::optional<ShareFileContent> readTarget(const QString &target,
                                           const DeliverySettings &settings, bool whole)
{
    // Any message ReadTarget would show is dropped. Here whole is false, because only the head is
    // read for its transfer number; targetHolds passes true and compares size and SHA-256.
    Quiet quiet;
    return ReadTarget(NTPrivilege1(), target, settings, quiet, whole);
}

// The transfer whose file the delivery is about to replace at the target, when it
// is another one than the file's own; 0 otherwise.
int replacedTransfer(const QString &target, int ownNumber, const DeliverySettings &settings)
{
    const std::optional<ShareFileContent> content = readTarget(target, settings, false);
    // A failed read and a missing file both give 0, so a look that fails never records a
    // replacement.
    if (!content || !content->exists)
        return 0;
    const int number = LedgerRecord::transferNumberOf(content->head);
    // The target already carrying this transfer's own number is no replacement: with own number
    // 12, a head carrying 12 gives 0 and a head carrying 11 gives 11.
    return number == ownNumber ? 0 : number;
}

// A delivered repeat brings the bookings of the transfer it repeats to the
// general ledger: that transfer, when it was never delivered, is settled by it.
void settleRepeated(Query &q, const JournaledFile &file, const QString &target)
{
    // The latest committed new-transfer row with that number, or nothing when the repeated number
    // has no such row.
    const std::optional<TransferJournal::Entry> repeated =
        TransferJournal::newTransfer(q, file.repeatNumber);
    // A repeated transfer that was already delivered keeps its own record. Only an undelivered one
    // takes this moment, this target and this row's id as PORAVNAL.
    if (repeated && !repeated->delivered.isValid())
        TransferJournal::recordSettled(q, repeated->id, Clock::now(), target, file.journalId);
}

QString unrecordedMessage(const JournaledFile &file, const QString &target)
{
    return QStringLiteral("Prenos %1 je dostavljen na %2, dostava pa ni zapisana v dnevnik "
                          "prenosov PRENOSGKDNEVNIK (dostavljeno, ni zapisano). Ne dostavljajte "
                          "ga znova: program bo dostavo ugotovil na cilju.")
        .arg(QString::number(file.number), target);
}

QString tooLongTarget(const QString &target)
{
    return QStringLiteral("Cilj dostave ima %1 znakov, dnevnik prenosov pa jih sprejme največ "
                          "%2, zato datoteka ni bila poslana: %3")
        .arg(target.size())
        .arg(DeliverySettings::TargetLength)
        .arg(target);
}

} // namespace

RecordedDelivery deliverAndRecord(const QString &alias, const JournaledFile &file,
                                  const DeliverySettings &settings, UserInterface &ui)
{
    RecordedDelivery result;
    TransferJournal::Delivery &delivery = result.delivery;
    delivery.target = TargetPath(file.targetName, settings.directory, settings.computer);
    Query q(QStringLiteral("Q2"));
    q.setDatabaseName(alias);
    // The check runs before any connection is made. The failure is recorded with the target cut to
    // TargetLength, so that the CILJ column can hold it.
    if (delivery.target.size() > DeliverySettings::TargetLength) {
        delivery.failure = tooLongTarget(delivery.target);
        ui.showMessage(delivery.failure);
        delivery.target = delivery.target.left(DeliverySettings::TargetLength);
        TransferJournal::recordDelivery(q, file.journalId, delivery);
        return result;
    }
    // Looked at and recorded once the computer answered: a delivery that never
    // reached it has certainly sent nothing.
    int replaced = 0;
    // A copy for the callback, which runs inside deliver() while delivery is still being filled
    // in.
    const QString target = delivery.target;
    const DeliveryResult delivered =
        deliver(LocalPath(file.localPath), file.targetName, settings, NTPrivilege1(), [&] {
            // Only a new transfer looks for another transfer's file at the target; a repeat leaves
            // replaced at 0.
            if (file.repeatNumber == 0)
                replaced = replacedTransfer(target, file.number, settings);
            TransferJournal::recordDeliveryStart(q, file.journalId, target);
            q.close();
            ui.showStatus(QStringLiteral("Poteka dostava datoteke na ") + target);
        });
    delivery.delivered = delivered.delivered;
    // A replacement is recorded only for a file that arrived; a failed delivery replaced nothing.
    if (delivered.delivered) {
        delivery.replaced = replaced;
    } else {
        delivery.failure = delivered.reason;
        ui.showMessage(delivery.failure);
    }

    // Both updates run on the same transaction's query, so the end record and the settlement of
    // the repeated transfer commit together or not at all.
    result.recorded = TransferJournal::writeBounded(
        alias,
        [&](Query &q2) {
            TransferJournal::recordDelivery(q2, file.journalId, delivery);
            if (delivery.delivered && file.repeatNumber != 0)
                settleRepeated(q2, file, delivery.target);
        },
        ui);
    // The delivery stays delivered either way; only the journal lacks its end, and the user is
    // told not to deliver again.
    if (!result.recorded)
        ui.showMessage(unrecordedMessage(file, delivery.target));
    return result;
}

bool targetHolds(const QString &target, qint64 size, const QString &sha256,
                 const DeliverySettings &settings)
{
    const std::optional<ShareFileContent> content = readTarget(target, settings, true);
    // The hashes are compared as text, so both must use the same hex letter case; a target that is
    // missing or of another size fails before the hash is looked at.
    return content && content->exists && content->size == size &&
           QString::fromLatin1(content->sha256) == sha256;
}
