#include "transfer/BookingMarking.h"

#include "db/Query.h"
#include "db/InLists.h"
#include "transfer/SelectionStatements.h"

#include <QSet>

#include <optional>

namespace {

// The grouping columns of a row as one text, a missing value told apart from an
// empty one, as the database's grouping tells them apart.
QString groupOf(const Query &row)
{
    QString group;
    static const QStringList columns = SelectionStatements::groupingColumnNames();
    for (const QString &column : columns) {
        const QVariant value = row.value(column);
        group += value.isNull() ? QStringLiteral("\x01") : value.toString();
        group += QChar(0x02);
    }
    return group;
}

} // namespace

namespace BookingMarking {

SelectedBookings selectedBookings(const QString &alias, const TransferScope &scope)
{
    Query q2(QStringLiteral("Q2"));
    BookingSelection::putForward(q2, alias,
                                 SelectionStatements::untransferredBookings(scope.activity), scope);
    q2.open();
    SelectedBookings selected;
    QSet<QString> groups;
    std::optional<qint64> previous;
    for (; !q2.eof(); q2.next()) {
        // A booking comes twice where a code table holds a key twice; so it does in
        // the selection, and it counts as often as it is a row there.
        const qint64 key = q2.asInteger(QStringLiteral("CTRL"));
        const bool twin = previous == key;
        previous = key;
        if (q2.isNull(QStringLiteral("KONTO_CTRL"))) {
            if (!twin)
                selected.withoutAccount.append(
                    {q2.asString(QStringLiteral("CTRL")), q2.asString(QStringLiteral("KONTO"))});
            continue;
        }
        if (!twin)
            selected.keys << key;
        if (q2.asInteger(QStringLiteral("UNUSABLE")) != 0)
            selected.unusableAmount = true;
        selected.persons << q2.asWholeNumber(QStringLiteral("PARTNER"))
                         << q2.asWholeNumber(QStringLiteral("SFOSBIZD"));
        if (scope.activity == Activity::OwnPortfolio)
            ++selected.rows;
        else
            groups.insert(groupOf(q2));
    }
    q2.close();
    if (scope.activity != Activity::OwnPortfolio)
        selected.rows = groups.size();
    return selected;
}

qint64 stamp(Query &q, int number, const QList<qint64> &keys, const std::atomic_bool *abandoned)
{
    qint64 stamped = 0;
    forEachInList(keys, [&](const QString &values) {
        if (abandoned && *abandoned)
            return false;
        q.setStatement(QStringLiteral("UPDATE KNJIZBE SET PRENOSNOV=") + QString::number(number) +
                       QStringLiteral(" WHERE CTRL IN (") + values +
                       QStringLiteral(") AND (PRENOSNOV IS NULL OR PRENOSNOV<1) "));
        stamped += q.exec();
        return true;
    });
    return stamped;
}

} // namespace BookingMarking
