#include "transfer/BookingSelection.h"

#include "app/AppError.h"
#include "app/CodePage.h"
#include "app/DataModule.h"
#include "app/Session.h"
#include "app/UserInterface.h"
#include "transfer/SelectionStatements.h"

#include <QFile>

namespace {

void saveStatement(const QString &statement)
{
    QFile file(BookingSelection::savedStatementFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(CodePage::encode(statement) + "\r\n") < 0 || !file.flush())
        throw AppError(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
}

// A selection that cannot be run: the user sees the statement, the error goes on.
template <typename Step> void guardSelection(TDM &dm, UserInterface &ui, Step step)
{
    try {
        step();
    } catch (const AppError &) {
        ui.hideProgress();
        ui.showMessage(QStringLiteral("Ne morem odpreti tabele :LB:knjizbe (1)"));
        ui.showMessage(dm.Q1.sql());
        throw;
    }
}

} // namespace

namespace BookingSelection {

int repeatNumber(bool historyPanelVisible, const QString &numberText)
{
    if (!historyPanelVisible)
        return 0;
    bool ok = false;
    const int number = numberText.toInt(&ok);
    return ok ? number : 0;
}

QString noDataMessage(Activity activity)
{
    const QString tail = QStringLiteral("\r ni podatkov ali pa so že bili preneseni!");
    switch (activity) {
    case OwnPortfolio:
        return QStringLiteral("1. V tabeli knjizbe za izbrano obdobje za lastni portfelj ") + tail;
    case Trading:
        return QStringLiteral(
                   "...V tabeli knjizbe za izbrano obdobje za trgovanje, upravljanje, .. ") +
               tail;
    case Custody:
        break;
    }
    return QStringLiteral("2. V tabeli knjizbe za izbrano obdobje za skrbništvo ") + tail;
}

QString savedStatementFile()
{
    return QStringLiteral("shranjenprenosgknov.txt");
}

qint64 prepare(TDM &dm, UserInterface &ui, const TransferScope &scope)
{
    ui.showStatus(QStringLiteral("Poteka zbiranje ustreznih podatkov ..."));
    ui.processPendingMessages();

    Query &q = dm.Q1;
    q.close();
    q.setDatabaseName(session().DatabaseAlias);
    q.setRequestLive(false);
    q.setForwardOnly(true);
    q.clearSql();
    q.addSql(SelectionStatements::selection(scope.activity, scope.repeatNumber));
    q.setDate(QStringLiteral("DATUM1"), scope.from);
    q.setDate(QStringLiteral("DATUM2"), scope.to);

    qint64 rows = 0;
    guardSelection(dm, ui, [&] {
        // Saved before it runs, so that the copy also shows a statement that fails.
        saveStatement(q.sql());
        rows = q.recordCount();
    });
    if (rows == 0) {
        ui.hideProgress();
        ui.showMessage(noDataMessage(scope.activity));
    }
    return rows;
}

void open(TDM &dm, UserInterface &ui)
{
    guardSelection(dm, ui, [&] { dm.Q1.open(); });
}

} // namespace BookingSelection
