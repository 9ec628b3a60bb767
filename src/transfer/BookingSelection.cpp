#include "transfer/BookingSelection.h"

#include "base/AppError.h"
#include "base/CodePage.h"
#include "base/PrivateFile.h"
#include "base/UserInterface.h"
#include "transfer/BookingColumns.h"
#include "transfer/SelectionStatements.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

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

// What is wrong with the first unusable amount of the booking.
QString amountProblem(const Query &booking)
{
    for (const QString *column : {&BookingColumns::BZNESEK, &BookingColumns::DZNESEK,
                                  &BookingColumns::BZNESEKSIT, &BookingColumns::DZNESEKSIT}) {
        if (booking.isNull(*column))
            continue;
        const QVariant value = booking.value(*column);
        bool read = false;
        const double amount = value.toDouble(&read);
        const bool number = read && std::isfinite(amount);
        if (number && std::fabs(amount) <= SelectionStatements::unusableAmount)
            continue;
        return QStringLiteral("Knjižba CTRL=%1 ima v stolpcu %2 znesek %3, ki %4. Prenos se "
                              "ustavi in ničesar ne zapiše ne označi; popravite znesek v bazi.")
            .arg(booking.asString(QStringLiteral("CTRL")), *column, value.toString(),
                 number ? QStringLiteral("je prevelik") : QStringLiteral("ni število"));
    }
    return QString();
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

void putForward(Query &q, const QString &alias, const QString &statement,
                const TransferScope &scope)
{
    q.setStatement(alias, statement);
    q.setForwardOnly(true);
    q.setDate(QStringLiteral("DATUM1"), scope.from);
    q.setDate(QStringLiteral("DATUM2"), scope.to);
}

namespace {

// A booking whose amount is no number (a NUMERIC or floating-point column may hold
// NaN or infinity) stops the run before it writes or stamps anything, and the user
// learns which booking and which column to correct; the run would otherwise stop
// halfway through its file at a sum it cannot make. The statement is the
// selection's own over the same tables: when it fails, the user sees the selection.
QString firstUnusableAmount(const QString &alias, const TransferScope &scope)
{
    Query q(QStringLiteral("Q2"));
    putForward(q, alias,
               SelectionStatements::bookingsWithUnusableAmounts(scope.activity, scope.repeatNumber),
               scope);
    q.open();
    return q.eof() ? QString() : amountProblem(q);
}

} // namespace

Rows::Rows(UserInterface &ui, const QString &alias, const TransferScope &scope,
           const QString &statementCopy)
    : m_ui(ui), m_alias(alias), m_scope(scope)
{
    ui.showStatus(QStringLiteral("Poteka zbiranje ustreznih podatkov ..."));
    ui.processPendingMessages();

    putForward(m_rows, alias, SelectionStatements::selection(scope.activity, scope.repeatNumber),
               scope);
    // Read in the run's snapshot, after the run's first statements: SQLite can then
    // find and order the rows on a session of its own while the run writes the file.
    m_rows.setReadAhead(true);
    // Saved before it runs, so that the copy also shows a statement that fails.
    saveStatement(m_rows.sql(), statementCopy);
}

void Rows::checkAmounts()
{
    QString problem;
    read([&] { problem = firstUnusableAmount(m_alias, m_scope); });
    if (!problem.isEmpty())
        throw AppError(problem);
}

void Rows::read(const std::function<void()> &step)
{
    try {
        step();
    } catch (const AppError &) {
        m_ui.hideProgress();
        m_ui.showMessage(QStringLiteral("Ne morem odpreti tabele :LB:knjizbe (1)"));
        m_ui.showMessage(m_rows.sql());
        throw;
    }
}

qint64 Rows::count()
{
    qint64 rows = 0;
    read([&] { rows = m_rows.recordCount(); });
    return rows;
}

void Rows::open()
{
    read([&] { m_rows.open(); });
}

void reportNoData(UserInterface &ui, Activity activity)
{
    ui.hideProgress();
    ui.showMessage(noDataMessage(activity));
}

} // namespace BookingSelection
