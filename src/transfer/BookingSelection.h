#pragma once

#include "base/Activity.h"
#include "db/Query.h"

#include <QDate>
#include <QString>

#include <functional>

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

// A run's selection over the alias's database, on a query of its own: the rows the
// file is written from. Closed when it goes, so that the run's read snapshot can end.
class Rows
{
public:
    // Puts the selection in and leaves a copy of its statement in the file (a trial's
    // goes to its own directory). Throws AppError, naming the copy's file, when the
    // copy cannot be written.
    Rows(UserInterface &ui, const QString &alias, const TransferScope &scope,
         const QString &statementCopy = savedStatementFile());
    // A booking of the selection whose amount is no number (NaN, infinity) or beyond
    // 10^18 throws AppError naming the booking (CTRL) and the column.
    void checkAmounts();

    // Runs a step that reads the run's bookings. When it fails, the user sees the
    // selection's statement and the error is thrown on.
    void read(const std::function<void()> &step);

    // The number of rows of the selection, counted by the database.
    qint64 count();

    // Opens the selection, to be read forward, row by row, from rows().
    void open();
    Query &rows() { return m_rows; }

private:
    UserInterface &m_ui;
    const QString m_alias;
    const TransferScope m_scope;
    Query m_rows{QStringLiteral("Q1")};
};

// Tells the user that the period has nothing to transfer.
void reportNoData(UserInterface &ui, Activity activity);

} // namespace BookingSelection
