#include "review/PostRunListing.h"

#include "db/DataModule.h"
#include "review/BookingListing.h"
#include "review/Sume.h"
#include "transfer/BookingColumns.h"
#include "transfer/BookingSelection.h"
#include "transfer/SelectionStatements.h"

namespace {

// The bookings of the activity, by their own code or their event's.
QString activityCondition(Activity activity)
{
    const QString codes = SelectionStatements::codeLiterals(activity);
    if (activity == Activity::Trading)
        return QStringLiteral(" AND (D.SFDJV IN (") + codes +
               QStringLiteral(") OR K.DEJAVNOST IN (") + codes + QStringLiteral(") )");
    return QStringLiteral(" AND (D.SFDJV=") + codes + QStringLiteral(" OR K.DEJAVNOST=") + codes +
           QStringLiteral(") ");
}

// The bookings still not transferred after a new transfer, those of the repeated
// transfer after a repeat. The run's own mode, never text a user can type.
QString transferCondition(int repeatNumber)
{
    if (repeatNumber == 0)
        return SelectionStatements::transferCondition(0);
    return QStringLiteral(" AND K.PRENOSNOV=") + QString::number(repeatNumber);
}

} // namespace

namespace PostRunListing {

ListingStatement listing(const QString &alias, const TransferScope &scope)
{
    return {alias,
            BookingListing::statement(
                BookingListing::Kind::AfterRun, groupsBookings(scope.activity),
                QStringLiteral(" AND K.KONTO=S.CTRL ") + transferCondition(scope.repeatNumber) +
                    activityCondition(scope.activity)),
            scope.from, scope.to};
}

void open(TDM &dm, const QString &alias, const TransferScope &scope)
{
    dm.DataSource1.open(dm.Q1, listing(alias, scope));
    ListingModel &model = dm.DataSource1.model();
    BookingListing::showIn(model);
    model.setFieldDisplay(BookingColumns::IDMASTER, {9, QString(), QString()});
    Sume(dm);
}

} // namespace PostRunListing
