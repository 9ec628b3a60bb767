#pragma once

#include "base/Activity.h"

#include <QDate>
#include <QString>

#include <functional>

class Query;
class TDM;
class UserInterface;

// What one transfer run covers; read once at its start, so that the run sees one
// period and one activity from start to end.
struct TransferScope
{
    QDate from;
    QDate to;
    Activity activity = Activity::OwnPortfolio;
    int repeatNumber = 0; // 0 new transfer, n > 0 repeat of transfer n, below 0 no condition
};

namespace BookingSelection {

// The mode of a run from the history panel: the number in its field while the
// panel is open; a closed panel or a text that is not an integer is a new transfer.
int repeatNumber(bool historyPanelVisible, const QString &numberText);

// The message of a run that found nothing to transfer.
QString noDataMessage(Activity activity);

// Where each run leaves a copy of its selection statement (in the current directory).
QString savedStatementFile();

// Puts a statement over the scope's period into a query that is read forward,
// row by row (a large result, never held whole).
void putForward(Query &q, const QString &alias, const QString &statement,
                const TransferScope &scope);

// Puts the run's selection over the alias's database into Q1 and leaves a copy of its statement in
// the file (a trial's goes to its own directory). Throws AppError, naming the copy's file, when the
// copy cannot be written. A booking of the selection whose amount is no number (NaN, infinity) or
// beyond 10^18 throws AppError naming the booking (CTRL) and the column, on Q2.
void prepare(TDM &dm, UserInterface &ui, const QString &alias, const TransferScope &scope,
             const QString &statementCopy = savedStatementFile());

// Runs a step that reads the run's bookings. When it fails, the user sees the
// selection's statement and the error is thrown on.
void read(TDM &dm, UserInterface &ui, const std::function<void()> &step);

// The number of rows of the prepared selection, counted by the database.
qint64 countRows(TDM &dm, UserInterface &ui);

// Opens the prepared selection, to be read forward, row by row.
void open(TDM &dm, UserInterface &ui);

// Tells the user that the period has nothing to transfer.
void reportNoData(UserInterface &ui, Activity activity);

} // namespace BookingSelection
