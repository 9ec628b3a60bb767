#pragma once

#include "transfer/Activity.h"

#include <QDate>
#include <QString>

class TDM;
class UserInterface;

// What one transfer run covers; read once at its start, so that the run sees one
// period and one activity from start to end.
struct TransferScope
{
    QDate from;
    QDate to;
    Activity activity = OwnPortfolio;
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

// Puts the run's selection into Q1, leaves a copy of its statement and counts its
// rows. With no row the user is told so and 0 comes back. When the selection
// cannot be run the user sees why and the error is thrown on.
qint64 prepare(TDM &dm, UserInterface &ui, const TransferScope &scope);

// Opens the prepared selection, to be read forward, row by row; fails as prepare() does.
void open(TDM &dm, UserInterface &ui);

} // namespace BookingSelection
