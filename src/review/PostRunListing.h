#pragma once

#include "db/ListingStatement.h"

struct TransferScope;
class TDM;

namespace PostRunListing {

// The bookings of a run's scope as they stand after it.
ListingStatement listing(const QString &alias, const TransferScope &scope);

// The listing the grid shows after a transfer run, positioned on its last row.
void open(TDM &dm, const QString &alias, const TransferScope &scope);

} // namespace PostRunListing
