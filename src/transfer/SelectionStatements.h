#pragma once

#include "base/Activity.h"

#include <QString>
#include <QStringList>

// The statements that select a transfer's bookings, and the columns and order of
// the booking listings. They take the period as the date parameters :DATUM1 and
// :DATUM2.
//
// The repeat number sets the mode of a run: 0 a new transfer (bookings never
// transferred), n > 0 the repeat of transfer n, below 0 every booking of the
// period and activity.
namespace SelectionStatements {

// The activity's codes as the statements name them: 'N', 'T', 'U'.
QString codeLiterals(Activity activity);

// The condition a mode adds to the selection (empty below 0).
QString transferCondition(int repeatNumber);

// The bookings a run writes: one row per booking for the own portfolio, one row
// per date, account, side, currency, partner and unit for the other activities.
QString selection(Activity activity, int repeatNumber);

// The columns of the booking listings the grid shows (after a run, and a
// transfer's contents): one row per booking, or grouped, one per date, account,
// side and currency; and the grouping and order that go with them.
QString bookingListingColumns(bool grouped);
QString bookingListingOrder(bool grouped);

// The part of the period a statement reads: the whole, or the days before or from
// the middle date, bound as :SREDINA.
enum class PeriodPart { Whole, BeforeMiddle, FromMiddle };

// The bookings a new transfer of the activity selects, one row per row of the
// selection, over the selection's own tables and conditions but with the chart of
// accounts joined as an outer table, in key order: CTRL, KONTO, KONTO_CTRL (empty
// where the account has no chart-of-accounts row: no transfer can carry such a
// booking until its account exists), the persons the export looks up, PARTNER
// and SFOSBIZD, and UNUSABLE, 1 where the booking has an amount that
// bookingsWithUnusableAmounts() would give it for, else 0. For the activities
// whose selection groups the bookings, also the other grouping columns DATUMV,
// OZNAKA, STRAN, VALUTA and ORGKRT; or those of a part of the period.
QString untransferredBookings(Activity activity, PeriodPart part = PeriodPart::Whole);

// The bookings of the run's selection (one row a booking, in key order: CTRL and the
// four amounts BZNESEK, DZNESEK, BZNESEKSIT and DZNESEKSIT) with an amount that is
// no number or beyond any amount a file can carry: NaN, which sorts above every
// number, infinity, and any amount beyond 10^18.
QString bookingsWithUnusableAmounts(Activity activity, int repeatNumber);

// The bound of bookingsWithUnusableAmounts(): within every back end's numbers.
inline constexpr double unusableAmount = 1e18;

// The names under which untransferredBookings() gives the columns whose values
// make one line of a grouped activity's file.
QStringList groupingColumnNames();

} // namespace SelectionStatements
