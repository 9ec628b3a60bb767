// prenosgk-tools: demo and benchmark back offices for prenosgk.

#include "BookingGenerator.h"
#include "DemoData.h"
#include "ToolOptions.h"
#include "ToolSql.h"
#include "ToolTarget.h"
#include "base/AppError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTextStream>

namespace {

// Used after demo, which decides its own number of bookings.
qint64 bookingCount(const QSqlDatabase &db)
{
    return ToolSql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM KNJIZBE")).toLongLong();
}

// The timer starts before the target opens, so the reported time includes schema creation, filling
// and the rename. If filling throws, the target's destructor discards the build file.
QString run(const ToolOptions &options)
{
    QElapsedTimer timer;
    timer.start();
    ToolTarget target(options);
    qint64 count = 0;
    QString period;
    if (options.command == ToolOptions::Command::Demo) {
        DemoData::fill(target.database());
        count = bookingCount(target.database());
        period = QStringLiteral("zadnji trije meseci");
    } else {
        BookingGenerator::fill(target.database(), options.bookings, options.from, options.to);
        // The count comes from the options rather than from a query.
        count = options.bookings;
        period = QStringLiteral("%1 – %2").arg(options.from.toString(Qt::ISODate),
                                               options.to.toString(Qt::ISODate));
    }
    target.finish();
    // Elapsed milliseconds are shown as seconds with one decimal in Slovenian style, so 1234 ms
    // prints as "1,2".
    return QStringLiteral("%1: knjižb %2, obdobje %3, zapisano v %4 s.")
        .arg(target.description(), QString::number(count), period,
             QLocale(QLocale::Slovenian).toString(timer.elapsed() / 1000.0, 'f', 1));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments();
    // The program name is dropped because parse expects the command at index 0.
    arguments.removeFirst();
    try {
        const ToolOptions options = ToolOptions::parse(arguments);
        if (options.command == ToolOptions::Command::Help) {
            out << ToolOptions::helpText();
            return 0;
        }
        out << run(options) << Qt::endl;
        return 0;
    } catch (const UsageError &e) {
        err << "prenosgk-tools: " << e.text() << "\n"
            << "Navodila: prenosgk-tools --help" << Qt::endl;
        return 2;
    } catch (const AppError &e) {
        err << "prenosgk-tools: " << e.text() << Qt::endl;
        return 1;
    }
}
