#pragma once

#include "base/Activity.h"
#include "db/ListingStatement.h"

#include <QDate>
#include <QString>

class TDM;
class UserInterface;
struct RecordedTransfer;

// What the contents listing writes into the main window, in the order it does so.
class TransferView
{
public:
    virtual ~TransferView() = default;
    virtual void setNumberText(const QString &text) = 0;            // eStevilkaPrenosa
    virtual void setPeriod(const QDate &from, const QDate &to) = 0; // Datum1, Datum2
    virtual void setActivity(Activity activity) = 0;                // rgDejavnost
    virtual void setRowCountText(const QString &text) = 0;          // lblSteviloZapisov
};

// The bookings a transfer carried, with the period, activity and number that a
// repeat of the transfer needs.
namespace ContentsListing {

// The activity a transfer is listed by, from the codes of its first booking (D1)
// and of that booking's event (D2): custody before own portfolio, trading when
// neither names one.
Activity activityOf(const QString &d1, const QString &d2);

// The activity of a recorded transfer, read from its first booking only. Throws DbError.
Activity detectActivity(const QString &alias, int transfer);

// The transfer's bookings within its registry period, listed as its activity lists them.
ListingStatement listing(const QString &alias, Activity activity, const RecordedTransfer &transfer);

// Lists the transfer of the history row the grid stands on in the grid, in place
// of the history. The number field is emptied first; when the grid stands on no
// history row that is all that happens. A listing that cannot be opened throws
// DbError, with the window showing what was set up to that point.
void list(TDM &dm, const QString &alias, UserInterface &ui, TransferView &view);

} // namespace ContentsListing
