// prenosgk-bench-window: the waits a user of the window has, timed: a transfer
// run from the main window (from the click to the account, the listing after the
// run shown), the history of transfers and the contents of one transfer (each from
// the click to its first screen painted, with its row count in the grid's title).
// Message boxes are recorded, not shown, so that it runs unattended; the texts
// they would show are printed last.
//
//   QT_QPA_PLATFORM=offscreen prenosgk-bench-window ALIAS [USER [PASSWORD]] --from YYYY-MM-DD
//       --to YYYY-MM-DD --activity 0|1|2 [--repeat N | --contents N] [--grab FILE.png]
//
// Without --contents it runs the transfer (with --repeat, the repeat of transfer N
// from the history panel); with it, it lists the history and then the contents of
// transfer N. --grab saves a picture of the window as the last step left it.

#include "base/RegionalSettings.h"
#include "base/SessionValues.h"
#include "db/DataModule.h"
#include "gui/MessageBox.h"
#include "gui/Program.h"
#include "gui/RadioGroup.h"
#include "gui/TForm1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTextStream>
#include <QThread>

namespace {

QTextStream out(stdout);

template <typename T> T *control(Program &program, const char *name)
{
    return program.Form1->findChild<T *>(QLatin1String(name));
}

// Lets the window paint what the step left it, and prints the step's time.
void report(const char *step, QElapsedTimer &timer, Program &program)
{
    QCoreApplication::processEvents();
    out << step << ": " << QString::number(timer.elapsed() / 1000.0, 'f', 2) << " s ("
        << control<QLabel>(program, "lblVsebina")->text().simplified() << ")\n";
    out.flush();
}

bool startUp(Program &program)
{
    program.show();
    QElapsedTimer waited;
    waited.start();
    while (sessionValues().FirstActivation && waited.elapsed() < 60000) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return !sessionValues().FirstActivation;
}

void transfer(Program &program, int activity, int repeat)
{
    if (repeat > 0) {
        control<QPushButton>(program, "btnPonovi")->click();
        control<QLineEdit>(program, "eStevilkaPrenosa")->setText(QString::number(repeat));
    }
    control<RadioGroup>(program, "rgDejavnost")
        ->findChild<QAbstractButton *>(QStringLiteral("rgDejavnostItem%1").arg(activity))
        ->click();
    QElapsedTimer timer;
    timer.start();
    control<QPushButton>(program, "btnPrenosMesecnih")->click();
    report("window transfer", timer, program);
}

void listings(Program &program, int number)
{
    QElapsedTimer timer;
    timer.start();
    control<QPushButton>(program, "btnZgodovina")->click();
    report("history", timer, program);
    ListingModel &history = program.DM->DataSource1.model();
    int row = 0;
    while (row < history.rowCount() &&
           history.record(row).value(QStringLiteral("STPRENOSA")).toInt() != number)
        ++row;
    program.DM->DataSource1.setCurrentRow(row);
    QCoreApplication::processEvents();
    timer.restart();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(control<QTableView>(program, "DBGrid1"), &enter);
    report("contents", timer, program);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    RegionalSettings::apply(app);
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("alias"), QString(),
                                 QStringLiteral("ALIAS [USER [PASSWORD]]"));
    parser.addOptions({{QStringLiteral("from"), QString(), QStringLiteral("YYYY-MM-DD")},
                       {QStringLiteral("to"), QString(), QStringLiteral("YYYY-MM-DD")},
                       {QStringLiteral("activity"), QString(), QStringLiteral("0|1|2")},
                       {QStringLiteral("contents"), QString(), QStringLiteral("N")},
                       {QStringLiteral("repeat"), QString(), QStringLiteral("N")},
                       {QStringLiteral("grab"), QString(), QStringLiteral("FILE.png")}});
    parser.process(app);
    const QDate from = QDate::fromString(parser.value(QStringLiteral("from")), Qt::ISODate);
    const QDate to = QDate::fromString(parser.value(QStringLiteral("to")), Qt::ISODate);
    if (parser.positionalArguments().isEmpty() || !from.isValid() || !to.isValid()) {
        QTextStream(stderr)
            << "Usage: prenosgk-bench-window ALIAS [USER [PASSWORD]] --from YYYY-MM-DD --to "
               "YYYY-MM-DD --activity 0|1|2 [--repeat N | --contents N] [--grab FILE.png]\n";
        return 2;
    }
    QStringList messages;
    QStringList accounts;
    const bool yes = true;
    MessageBox::recordInstead(&messages);
    MessageBox::recordAccountsInstead(&accounts);
    MessageBox::answerInstead(&messages, &yes);
    {
        Program program(parser.positionalArguments());
        if (!startUp(program)) {
            QTextStream(stderr) << "The window did not start.\n";
            return 1;
        }
        for (auto [name, date] : {std::pair{"Datum1", from}, std::pair{"Datum2", to}}) {
            auto *picker = control<QDateEdit>(program, name);
            const QSignalBlocker quiet(picker);
            picker->setDate(date);
        }
        if (parser.isSet(QStringLiteral("contents")))
            listings(program, parser.value(QStringLiteral("contents")).toInt());
        else
            transfer(program, parser.value(QStringLiteral("activity")).toInt(),
                     parser.value(QStringLiteral("repeat")).toInt());
        if (parser.isSet(QStringLiteral("grab")) &&
            !program.Form1->grab().save(parser.value(QStringLiteral("grab")))) {
            QTextStream(stderr) << "The picture could not be saved.\n";
            return 1;
        }
    }
    for (const QString &text : messages + accounts)
        out << "| "
            << QString(text)
                   .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                   .replace(QLatin1Char('\n'), QStringLiteral("\n| "))
            << '\n';
    return 0;
}
