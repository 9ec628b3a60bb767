#include "review/PostRunListing.h"

#include "db/DataModule.h"
#include "review/BookingListing.h"
#include "review/Sume.h"
#include "transfer/BookingColumns.h"
#include "transfer/BookingSelection.h"
#include "transfer/SelectionStatements.h"

namespace PostRunListing {

ListingStatement listing(const QString &alias, const TransferScope &scope)
{
    return {alias, SelectionStatements::postRunListing(scope.activity, scope.repeatNumber),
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
