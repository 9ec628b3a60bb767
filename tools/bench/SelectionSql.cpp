// prenosgk-bench-selection: the selection statement of a new transfer as a
// database's own shell can run it, for the benchmark to time the same selection
// that prenosgk reads: standard joins in place of the "(+)" marks, the period's
// dates written in as text literals. With --stamp N, instead, the UPDATE that
// stamps with N exactly the bookings such a transfer stamps: those its pass over
// the keys reads, less the ones whose account is not in the chart. With
// --contents N, the listing of transfer N's contents that the window shows.
//
//   prenosgk-bench-selection --from YYYY-MM-DD --to YYYY-MM-DD --activity 0|1|2
//                            [--stamp N | --contents N]

#include "db/OuterJoinRewrite.h"
#include "review/ContentsStatements.h"
#include "transfer/SelectionStatements.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

namespace {

QString dateLiteral(const QString &text)
{
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? QLatin1Char('\'') + date.toString(Qt::ISODate) + QLatin1Char('\'')
                          : QString();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("from"), QString(), QStringLiteral("YYYY-MM-DD")},
                       {QStringLiteral("to"), QString(), QStringLiteral("YYYY-MM-DD")},
                       {QStringLiteral("activity"), QString(), QStringLiteral("0|1|2")},
                       {QStringLiteral("stamp"), QString(), QStringLiteral("N")},
                       {QStringLiteral("contents"), QString(), QStringLiteral("N")}});
    parser.process(app);
    const QString from = dateLiteral(parser.value(QStringLiteral("from")));
    const QString to = dateLiteral(parser.value(QStringLiteral("to")));
    const int activity = parser.value(QStringLiteral("activity")).toInt();
    const bool stamp = parser.isSet(QStringLiteral("stamp"));
    const bool contents = parser.isSet(QStringLiteral("contents"));
    const int number =
        parser.value(contents ? QStringLiteral("contents") : QStringLiteral("stamp")).toInt();
    QTextStream err(stderr);
    if (from.isEmpty() || to.isEmpty() || activity < 0 || activity > 2 ||
        ((stamp || contents) && number < 1) || (stamp && contents)) {
        err << "Usage: prenosgk-bench-selection --from YYYY-MM-DD --to YYYY-MM-DD "
               "--activity 0|1|2 [--stamp N | --contents N]\n";
        return 2;
    }
    // The statements hold no comments or literals that SQLite and PostgreSQL read
    // differently, so either shell runs the same text.
    QString statement =
        stamp
            ? QStringLiteral("UPDATE KNJIZBE SET PRENOSNOV=%1 WHERE CTRL IN (SELECT CTRL FROM (%2) "
                             "sel WHERE KONTO_CTRL IS NOT NULL) AND (PRENOSNOV IS NULL OR "
                             "PRENOSNOV<1)")
                  .arg(number)
                  .arg(rewriteOuterJoins(
                      SelectionStatements::untransferredBookings(Activity(activity)),
                      SqlBackend::Other))
        : contents ? rewriteOuterJoins(ContentsStatements::listing(Activity(activity), number),
                                       SqlBackend::Other)
                   : rewriteOuterJoins(SelectionStatements::selection(Activity(activity), 0),
                                       SqlBackend::Other);
    statement.replace(QStringLiteral(":DATUM1"), from).replace(QStringLiteral(":DATUM2"), to);
    QTextStream(stdout) << statement << '\n';
    return 0;
}
