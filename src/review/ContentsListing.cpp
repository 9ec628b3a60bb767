#include "review/ContentsListing.h"

#include "base/UserInterface.h"
#include "db/DataModule.h"
#include "review/BookingListing.h"
#include "review/ContentsStatements.h"
#include "review/History.h"
#include "review/Sume.h"

#include <QSqlRecord>

#include <optional>

namespace {

// The history row the grid stands on; none when it stands on no row or on a row of
// another listing.
std::optional<RecordedTransfer> currentTransfer(DataSource &grid)
{
    const int row = grid.currentRow();
    if (row < 0 || row >= grid.model().rowCount())
        return std::nullopt;
    const QSqlRecord record = grid.model().record(row);
    for (const char *field : {"STPRENOSA", "DATUM1", "DATUM2"})
        if (!record.contains(QLatin1String(field)))
            return std::nullopt;
    return History::transferOf(record.value(QStringLiteral("STPRENOSA")),
                               record.value(QStringLiteral("DATUM1")),
                               record.value(QStringLiteral("DATUM2")));
}

// The listing in the grid with the grid on its last row; returns the number of its rows.
int openListing(TDM &dm, const ListingStatement &listing)
{
    dm.DataSource1.open(dm.Q1, listing);
    ListingModel &grid = dm.DataSource1.model();
    BookingListing::showIn(grid);
    Sume(dm);
    return grid.rowCount();
}

} // namespace

namespace ContentsListing {

Activity activityOf(const QString &d1, const QString &d2)
{
    for (const Activity activity : {Activity::Custody, Activity::OwnPortfolio}) {
        const QStringList codes = activityCodes(activity);
        if (codes.contains(d1) || codes.contains(d2))
            return activity;
    }
    return Activity::Trading;
}

Activity detectActivity(const QString &alias, int transfer)
{
    // Read forward and left after the first row: a transfer is one activity, its
    // first booking says which, and the rest of a large transfer is never fetched.
    Query q(QStringLiteral("Qdetect"));
    q.setStatement(alias, ContentsStatements::activityDetection(transfer));
    q.setForwardOnly(true);
    q.open();
    if (q.eof())
        return Activity::Trading;
    return activityOf(q.asString(QStringLiteral("D1")), q.asString(QStringLiteral("D2")));
}

ListingStatement listing(const QString &alias, Activity activity, const RecordedTransfer &transfer)
{
    return {alias, ContentsStatements::listing(activity, transfer.number), transfer.from,
            transfer.to};
}

void list(TDM &dm, const QString &alias, UserInterface &ui, TransferView &view)
{
    view.setNumberText(QString());
    const std::optional<RecordedTransfer> transfer = currentTransfer(dm.DataSource1);
    if (!transfer)
        return;
    view.setPeriod(transfer->from, transfer->to);
    view.setNumberText(QString::number(transfer->number));
    ui.processPendingMessages();

    ui.showStatus(QStringLiteral("Poteka zbiranje podatkov prenosa %1...").arg(transfer->number));
    ui.processPendingMessages();
    try {
        const Activity activity = detectActivity(alias, transfer->number);
        view.setActivity(activity);
        ui.processPendingMessages();
        const int rows = openListing(dm, listing(alias, activity, *transfer));
        view.setRowCountText(QString::number(rows));
    } catch (...) {
        // The working label would otherwise go on claiming work that has stopped.
        ui.hideProgress();
        throw;
    }
    ui.hideProgress();
}

} // namespace ContentsListing
