#include "base/AppError.h"
#include "base/RegionalSettings.h"
#include "batch/BatchLogin.h"
#include "batch/BatchSession.h"
#include "batch/BatchTransfer.h"
#include "batch/CommandLine.h"
#include "batch/ConsoleUserInterface.h"
#include "batch/JournalBatch.h"
#include "batch/ReportBatch.h"
#include "batch/TerminalPrompt.h"
#include "gui/Program.h"
#include "gui/TForm1.h"

#include <QApplication>
#include <QFile>

#include <unistd.h>

namespace {

QtMessageHandler qtHandler = nullptr;

// Without XDG_RUNTIME_DIR (a scheduler, a service manager, su) Qt warns on every
// start of a GUI application that it will make up a directory it does not need
// here; the warning would be the only English line of a normal run.
void withoutRuntimeDirectoryWarning(QtMsgType type, const QMessageLogContext &context,
                                    const QString &message)
{
    if (type == QtWarningMsg &&
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    qtHandler(type, context, message);
}

// The program with its windows, until the main window asks it to end.
int runWindows(int &argc, char *argv[])
{
    QApplication app(argc, argv);
    RegionalSettings::apply(app);
    Program program(QCoreApplication::arguments().mid(1));
    QObject::connect(program.Form1.get(), &TForm1::endRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    program.show();
    return app.exec();
}

void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Asks the user at the terminal for the password.
std::optional<QString> promptForPassword(const Login::LoginValues &login)
{
    return TerminalPrompt::readPassword(
        QStringLiteral("Geslo uporabnika %1 za alias %2: ").arg(login.user, login.alias));
}

// A batch session whose messages go to standard error.
int runBatch(const CommandLine &line, const std::function<int(TDM &, ConsoleUserInterface &)> &work,
             BatchSession::SettingsFile settingsFile = BatchSession::SettingsFile::Write)
{
    QFile standardError;
    standardError.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    ConsoleUserInterface ui(standardError, isatty(STDERR_FILENO));
    Login::LoginValues login;
    try {
        login =
            BatchLogin::values(line, ui,
                               TerminalPrompt::available() ? BatchLogin::Prompt(promptForPassword)
                                                           : BatchLogin::Prompt());
    } catch (const AppError &error) {
        ui.showError(error.text());
        return BatchStatus::Failed;
    }
    return BatchSession::run(
        login, ui, [&](TDM &dm) { return work(dm, ui); }, settingsFile);
}

int runTransfer(int &argc, char *argv[], const CommandLine &line)
{
    QCoreApplication app(argc, argv);
    RegionalSettings::apply(app);
    const bool trial = !line.trialDirectory.isEmpty();
    return runBatch(
        line,
        [&](TDM &dm, ConsoleUserInterface &ui) {
            return BatchTransfer::run(dm, ui, ui.stopToken(), line.scope, line.trialDirectory);
        },
        trial ? BatchSession::SettingsFile::Keep : BatchSession::SettingsFile::Write);
}

int runDeliver(int &argc, char *argv[], const CommandLine &line)
{
    QCoreApplication app(argc, argv);
    RegionalSettings::apply(app);
    return runBatch(line, [&](TDM &, UserInterface &ui) {
        return JournalBatch::deliver(ui, line.deliverNumber);
    });
}

int runJournal(int &argc, char *argv[], const CommandLine &line)
{
    QCoreApplication app(argc, argv);
    RegionalSettings::apply(app);
    QFile standardOutput;
    standardOutput.open(stdout, QIODevice::WriteOnly);
    // Reading the journal leaves the remembered output directory as it was.
    return runBatch(
        line, [&](TDM &, UserInterface &) { return JournalBatch::print(standardOutput); },
        BatchSession::SettingsFile::Keep);
}

int runReport(int &argc, char *argv[], const CommandLine &line)
{
    // The report is painted into the PDF: a GUI application, but never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RegionalSettings::apply(app);
    // Writing a report leaves the remembered output directory as it was.
    return runBatch(
        line,
        [&](TDM &, UserInterface &ui) {
            return ReportBatch::run(line.reportNumber, line.pdfFile, ui);
        },
        BatchSession::SettingsFile::Keep);
}

} // namespace

int main(int argc, char *argv[])
{
    qtHandler = qInstallMessageHandler(withoutRuntimeDirectoryWarning);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    try {
        const CommandLine line = CommandLine::parse(arguments);
        switch (line.mode) {
        case CommandLine::Mode::Window:
            break;
        case CommandLine::Mode::Transfer:
            return runTransfer(argc, argv, line);
        case CommandLine::Mode::Report:
            return runReport(argc, argv, line);
        case CommandLine::Mode::Deliver:
            return runDeliver(argc, argv, line);
        case CommandLine::Mode::Journal:
            return runJournal(argc, argv, line);
        case CommandLine::Mode::Help:
            print(stdout, CommandLine::usage());
            return BatchStatus::Done;
        case CommandLine::Mode::Version:
            print(stdout, CommandLine::version() + QLatin1Char('\n'));
            return BatchStatus::Done;
        }
    } catch (const CommandLineError &error) {
        print(stderr, QStringLiteral("prenosgk: ") + error.text() +
                          QStringLiteral("\nNavodila: prenosgk --help\n"));
        return BatchStatus::Failed;
    }
    return runWindows(argc, argv);
}
