#include "review/History.h"

#include "base/AppError.h"
#include "db/DataModule.h"
#include "transfer/TransferJournal.h"

namespace {

// The registry's rows as they are, and after their own columns each transfer's
// activity and delivery as the journal knows them (none for a transfer older
// than the journal).
QString statement(const QString &alias)
{
    const QString journal = TransferJournal::newTransfersDelivery(alias);
    if (journal.isEmpty())
        return QStringLiteral("SELECT * FROM  PRENOSGKNOV ") +
               QStringLiteral(" ORDER BY STPRENOSA DESC ");
    return QStringLiteral("SELECT R.*, J.DEJAVNOST, J.DOSTAVLJENO, J.CILJ FROM PRENOSGKNOV R "
                          "LEFT JOIN (") +
           journal + QStringLiteral(") J ON J.STPRENOSA = R.STPRENOSA ORDER BY R.STPRENOSA DESC");
}

} // namespace

namespace History {

ListingStatement listing(const QString &alias)
{
    return {alias, statement(alias), QDate(), QDate()};
}

std::optional<RecordedTransfer> transferOf(const QVariant &number, const QVariant &from,
                                           const QVariant &to)
{
    bool numberOk = false;
    bool fromOk = false;
    bool toOk = false;
    RecordedTransfer transfer;
    transfer.number = number.toInt(&numberOk);
    transfer.from = dateValue(from, &fromOk);
    transfer.to = dateValue(to, &toOk);
    if (!numberOk || !fromOk || !toOk)
        return std::nullopt;
    return transfer;
}

std::optional<RecordedTransfer> find(const QString &alias, int transfer)
{
    std::optional<RecordedTransfer> found;
    ListingRows::forEach(listing(alias), [&](const Query &row) {
        if (!found && row.value(QStringLiteral("STPRENOSA")).toInt() == transfer)
            found = transferOf(row.value(QStringLiteral("STPRENOSA")),
                               row.value(QStringLiteral("DATUM1")),
                               row.value(QStringLiteral("DATUM2")));
    });
    return found;
}

void open(TDM &dm, const QString &alias)
{
    dm.DataSource1.open(dm.Q1, listing(alias));
    // The registry's fields are shown as they come; nothing of an earlier listing stays.
    ListingModel &grid = dm.DataSource1.model();
    grid.clearFieldDisplays();
    dm.DataSource1.setCurrentRow(grid.rowCount() > 0 ? 0 : -1);
}

void listAll(TDM &dm, const QString &alias)
{
    try {
        open(dm, alias);
    } catch (const AppError &) {
        // Not being able to show the history is no reason to bother the user.
    }
}

} // namespace History
