#include "transfer/BookingSelection.h"

#include "base/AppError.h"
#include "base/CodePage.h"
#include "base/PrivateFile.h"
#include "base/SessionValues.h"
#include "base/UserInterface.h"
#include "db/DataModule.h"
#include "transfer/SelectionStatements.h"

#include <QFile>
#include <QFileInfo>

namespace {

void saveStatement(const QString &statement, const QString &copy)
{
    QFile file(copy);
    QString reason = PrivateFile::create(file);
    if (reason.isEmpty() && (file.write(CodePage::encode(statement) + "\r\n") < 0 || !file.flush()))
        reason = file.errorString();
    if (!reason.isEmpty())
        throw AppError(QStringLiteral("Ne morem shraniti stavka izbire v datoteko %1: %2")
                           .arg(QFileInfo(copy).absoluteFilePath(), reason));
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
    case Activity::OwnPortfolio:
        return QStringLiteral("1. V tabeli knjizbe za izbrano obdobje za lastni portfelj ") + tail;
    case Activity::Trading:
        return QStringLiteral(
                   "...V tabeli knjizbe za izbrano obdobje za trgovanje, upravljanje, .. ") +
               tail;
    case Activity::Custody:
        break;
    }
    return QStringLiteral("2. V tabeli knjizbe za izbrano obdobje za skrbništvo ") + tail;
}

QString savedStatementFile()
{
    return QStringLiteral("shranjenprenosgknov.txt");
}

void putForward(Query &q, const QString &statement, const TransferScope &scope)
{
    q.setStatement(sessionValues().DatabaseAlias, statement);
    q.setForwardOnly(true);
    q.setDate(QStringLiteral("DATUM1"), scope.from);
    q.setDate(QStringLiteral("DATUM2"), scope.to);
}

void read(TDM &dm, UserInterface &ui, const std::function<void()> &step)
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

void prepare(TDM &dm, UserInterface &ui, const TransferScope &scope, const QString &statementCopy)
{
    ui.showStatus(QStringLiteral("Poteka zbiranje ustreznih podatkov ..."));
    ui.processPendingMessages();

    Query &q = dm.Q1;
    putForward(q, SelectionStatements::selection(scope.activity, scope.repeatNumber), scope);
    // Saved before it runs, so that the copy also shows a statement that fails.
    saveStatement(q.sql(), statementCopy);
}

qint64 countRows(TDM &dm, UserInterface &ui)
{
    qint64 rows = 0;
    read(dm, ui, [&] { rows = dm.Q1.recordCount(); });
    return rows;
}

void open(TDM &dm, UserInterface &ui)
{
    read(dm, ui, [&] { dm.Q1.open(); });
}

void reportNoData(UserInterface &ui, Activity activity)
{
    ui.hideProgress();
    ui.showMessage(noDataMessage(activity));
}

} // namespace BookingSelection
