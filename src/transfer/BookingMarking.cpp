#include "transfer/BookingMarking.h"

#include "db/Connection.h"
#include "db/InLists.h"
#include "db/Query.h"
#include "db/ReadBeside.h"
#include "transfer/SelectionStatements.h"

#include <QSet>

#include <algorithm>
#include <iterator>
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

using SelectionStatements::PeriodPart;

// The middle of a period of more than one day: its first half ends the day before.
QDate middleOf(const TransferScope &scope)
{
    return scope.from.addDays((scope.from.daysTo(scope.to) + 1) / 2);
}

void putPart(Query &q, const QString &alias, const TransferScope &scope, PeriodPart part)
{
    BookingSelection::putForward(
        q, alias, SelectionStatements::untransferredBookings(scope.activity, part), scope);
    if (part != PeriodPart::Whole)
        q.setDate(QStringLiteral("SREDINA"), middleOf(scope));
}

// Merges two lists each in key order into one in key order.
template <typename T, typename Key> QList<T> merged(QList<T> a, QList<T> b, Key key)
{
    QList<T> all;
    all.reserve(a.size() + b.size());
    std::merge(std::make_move_iterator(a.begin()), std::make_move_iterator(a.end()),
               std::make_move_iterator(b.begin()), std::make_move_iterator(b.end()),
               std::back_inserter(all), [&](const T &x, const T &y) { return key(x) < key(y); });
    return all;
}

// What a pass over the bookings of the period, or of a part of it, learns.
struct Pass
{
    BookingMarking::SelectedBookings selected;
    QSet<QString> groups; // the grouped activities' rows

    // The pass over the other part of the period: a booking is in one part only.
    void add(Pass other)
    {
        selected.keys = merged(std::move(selected.keys), std::move(other.selected.keys),
                               [](qint64 key) { return key; });
        selected.withoutAccount =
            merged(std::move(selected.withoutAccount), std::move(other.selected.withoutAccount),
                   [](const std::pair<QString, QString> &booking) {
                       return booking.first.toLongLong();
                   });
        selected.rows += other.selected.rows;
        selected.persons.unite(other.selected.persons);
        selected.unusableAmount = selected.unusableAmount || other.selected.unusableAmount;
        groups.unite(other.groups);
    }

    BookingMarking::SelectedBookings result(const TransferScope &scope)
    {
        if (scope.activity != Activity::OwnPortfolio)
            selected.rows = groups.size();
        return std::move(selected);
    }
};

void readPass(Query &q2, const TransferScope &scope, Pass &pass)
{
    if (!q2.isOpen())
        q2.open();
    BookingMarking::SelectedBookings &selected = pass.selected;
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
            pass.groups.insert(groupOf(q2));
    }
    q2.close();
}

} // namespace

namespace BookingMarking {

SelectedBookings selectedBookings(const QString &alias, const TransferScope &scope)
{
    // A period of more than one day is read in two halves, on SQLite the second on a
    // session beside the run's (which sees what the run's sees): each on a core.
    if (scope.from >= scope.to || Connection::sqliteFile(alias).isEmpty()) {
        Pass whole;
        Query q(QStringLiteral("Q2"));
        putPart(q, alias, scope, PeriodPart::Whole);
        readPass(q, scope, whole);
        return whole.result(scope);
    }
    Pass first;
    Pass second;
    Query q(QStringLiteral("Q2"));
    putPart(q, alias, scope, PeriodPart::BeforeMiddle);
    q.open(); // the run's snapshot holds the file from its first read on
    BesideTask beside(Connection::database(alias), alias, [&] {
        Query other(QStringLiteral("Q2"));
        putPart(other, alias, scope, PeriodPart::FromMiddle);
        readPass(other, scope, second);
    });
    readPass(q, scope, first);
    if (beside.started()) {
        beside.wait();
    } else {
        putPart(q, alias, scope, PeriodPart::FromMiddle);
        readPass(q, scope, second);
    }
    first.add(std::move(second));
    return first.result(scope);
}

qint64 stamp(Query &q, int number, const QList<qint64> &keys, const std::atomic_bool *abandoned)
{
    qint64 stamped = 0;
    // The keys are bound: a statement prepared once serves every full thousand.
    forEachBoundInList(keys, [&](const QVariantList &values, const QString &marks) {
        if (abandoned && *abandoned)
            return false;
        q.setStatement(QStringLiteral("UPDATE KNJIZBE SET PRENOSNOV=") + QString::number(number) +
                       QStringLiteral(" WHERE CTRL IN (") + marks +
                       QStringLiteral(") AND (PRENOSNOV IS NULL OR PRENOSNOV<1) "));
        stamped += q.exec(values);
        return true;
    });
    return stamped;
}

} // namespace BookingMarking
