#include "batch/CommandLine.h"

#include <QCommandLineParser>

namespace {

const QString transferOption = QStringLiteral("transfer");
const QString fromOption = QStringLiteral("from");
const QString toOption = QStringLiteral("to");
const QString activityOption = QStringLiteral("activity");
const QString repeatOption = QStringLiteral("repeat");
const QString trialOption = QStringLiteral("trial");
const QString reportOption = QStringLiteral("report");
const QString pdfOption = QStringLiteral("pdf");
const QString passwordFileOption = QStringLiteral("password-file");
const QString deliverOption = QStringLiteral("deliver");
const QString journalOption = QStringLiteral("journal");
const QString helpOption = QStringLiteral("help");
const QString versionOption = QStringLiteral("version");

// A database alias never begins with "--": such an argument is an option.
bool asksForBatch(const QStringList &arguments)
{
    for (const QString &argument : arguments)
        if (argument.startsWith(QLatin1String("--")) || argument == QLatin1String("-h"))
            return true;
    return false;
}

void addOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        {transferOption, QString()},
        {fromOption, QString(), QStringLiteral("YYYY-MM-DD")},
        {toOption, QString(), QStringLiteral("YYYY-MM-DD")},
        {activityOption, QString(), QStringLiteral("0|1|2")},
        {repeatOption, QString(), QStringLiteral("N")},
        {trialOption, QString(), QStringLiteral("DIR")},
        {reportOption, QString(), QStringLiteral("N")},
        {pdfOption, QString(), QStringLiteral("FILE")},
        {passwordFileOption, QString(), QStringLiteral("FILE")},
        {deliverOption, QString(), QStringLiteral("N")},
        {journalOption, QString()},
        {{QStringLiteral("h"), helpOption}, QString()},
        {versionOption, QString()},
    });
}

[[noreturn]] void fail(const QString &text)
{
    throw CommandLineError(text);
}

// The value of an option that must be given, once.
QString required(const QCommandLineParser &parser, const QString &option)
{
    if (!parser.isSet(option))
        fail(QStringLiteral("--%1 is missing.").arg(option));
    return parser.value(option);
}

void forbid(const QCommandLineParser &parser, const QStringList &options, const QString &mode)
{
    for (const QString &option : options)
        if (parser.isSet(option))
            fail(QStringLiteral("--%1 does not go with --%2.").arg(option, mode));
}

QDate date(const QCommandLineParser &parser, const QString &option)
{
    const QString text = required(parser, option);
    const QDate value = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (text.size() != 10 || !value.isValid())
        fail(QStringLiteral("--%1 %2: not a date YYYY-MM-DD.").arg(option, text));
    return value;
}

int integer(const QString &option, const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        fail(QStringLiteral("--%1 %2: not a whole number.").arg(option, text));
    return value;
}

Activity activity(const QCommandLineParser &parser)
{
    const QString text = required(parser, activityOption);
    if (text == QLatin1String("0"))
        return Activity::OwnPortfolio;
    if (text == QLatin1String("1"))
        return Activity::Trading;
    if (text == QLatin1String("2"))
        return Activity::Custody;
    fail(QStringLiteral("--activity %1: choose 0, 1 or 2.").arg(text));
}

const QStringList transferOptions{transferOption, fromOption,   toOption,
                                  activityOption, repeatOption, trialOption};

void readTransfer(const QCommandLineParser &parser, CommandLine &line)
{
    forbid(parser, {reportOption, pdfOption, deliverOption, journalOption}, transferOption);
    line.scope.from = date(parser, fromOption);
    line.scope.to = date(parser, toOption);
    line.scope.activity = activity(parser);
    if (parser.isSet(repeatOption)) {
        // As the history panel's number field: a negative number runs without a
        // transfer condition. Text that is not a number would make it a new
        // transfer there; here it is refused, so that a mistyped repeat never
        // stamps bookings.
        line.scope.repeatNumber = integer(repeatOption, parser.value(repeatOption));
    }
    if (parser.isSet(trialOption)) {
        line.trialDirectory = parser.value(trialOption);
        if (line.trialDirectory.isEmpty())
            fail(QStringLiteral("--trial needs a directory."));
    }
}

void readReport(const QCommandLineParser &parser, CommandLine &line)
{
    forbid(parser, transferOptions + QStringList{deliverOption, journalOption}, reportOption);
    line.reportNumber = integer(reportOption, required(parser, reportOption));
    line.pdfFile = required(parser, pdfOption);
    if (line.pdfFile.isEmpty())
        fail(QStringLiteral("--pdf needs a file name."));
}

// The position (from 1) of the first argument that looks like an option but is
// none of the program's; 0 when there is none.
int unknownOptionPosition(const QStringList &arguments)
{
    const QStringList withValue{fromOption,         toOption,      activityOption,
                                repeatOption,       reportOption,  pdfOption,
                                passwordFileOption, deliverOption, trialOption};
    const QStringList withoutValue{transferOption, journalOption, helpOption, QStringLiteral("h"),
                                   versionOption};
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("-h") || !argument.startsWith(QLatin1Char('-')) ||
            argument.size() == 1)
            continue;
        const QString name = argument.mid(2).section(QLatin1Char('='), 0, 0);
        if (!argument.startsWith(QLatin1String("--")) ||
            !(withValue.contains(name) || withoutValue.contains(name)))
            return i + 1;
        if (withValue.contains(name) && !argument.contains(QLatin1Char('=')))
            ++i; // its value, which may begin with "-"
    }
    return 0;
}

// The parser's own texts name an unknown option, and an argument that looks like
// one may be a password that should have come after "--": it is named by its place.
[[noreturn]] void failParsing(const QCommandLineParser &parser, const QStringList &arguments)
{
    if (parser.unknownOptionNames().isEmpty())
        fail(parser.errorText());
    fail(QStringLiteral("Argument %1 is not an option of the program (a password that begins "
                        "with \"-\" goes after \"--\").")
             .arg(unknownOptionPosition(arguments)));
}

void readDeliver(const QCommandLineParser &parser, CommandLine &line)
{
    forbid(parser, transferOptions + QStringList{reportOption, pdfOption, journalOption},
           deliverOption);
    line.deliverNumber = integer(deliverOption, parser.value(deliverOption));
}

CommandLine parseBatch(const QStringList &arguments)
{
    QCommandLineParser parser;
    addOptions(parser);
    if (!parser.parse(QStringList{QStringLiteral("prenosgk")} + arguments))
        failParsing(parser, arguments);

    CommandLine line;
    if (parser.isSet(helpOption)) {
        line.mode = CommandLine::Mode::Help;
        return line;
    }
    if (parser.isSet(versionOption)) {
        line.mode = CommandLine::Mode::Version;
        return line;
    }
    for (const QString &option : parser.optionNames())
        if (parser.optionNames().count(option) > 1)
            fail(QStringLiteral("--%1 is given more than once.").arg(option));
    line.parameters = parser.positionalArguments();
    // Counted, not shown: one of them is likely a password.
    if (line.parameters.size() > 3)
        fail(QStringLiteral("Too many parameters: %1 (at most ALIAS USER PASSWORD).")
                 .arg(line.parameters.size()));
    if (parser.isSet(passwordFileOption)) {
        line.passwordFile = parser.value(passwordFileOption);
        if (line.passwordFile.isEmpty())
            fail(QStringLiteral("--password-file needs a file name."));
    }

    if (parser.isSet(transferOption)) {
        line.mode = CommandLine::Mode::Transfer;
        readTransfer(parser, line);
    } else if (parser.isSet(reportOption)) {
        line.mode = CommandLine::Mode::Report;
        readReport(parser, line);
    } else if (parser.isSet(deliverOption)) {
        line.mode = CommandLine::Mode::Deliver;
        readDeliver(parser, line);
    } else if (parser.isSet(journalOption)) {
        line.mode = CommandLine::Mode::Journal;
        forbid(parser, transferOptions + QStringList{reportOption, pdfOption}, journalOption);
    } else {
        fail(QStringLiteral("Choose --transfer, --report, --deliver or --journal."));
    }
    return line;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    if (!asksForBatch(arguments)) {
        CommandLine line;
        line.parameters = arguments;
        return line;
    }
    return parseBatch(arguments);
}

QString CommandLine::usage()
{
    return QStringLiteral(
        "Usage: prenosgk [ALIAS [USER [PASSWORD]]]\n"
        "       prenosgk [ALIAS [USER [PASSWORD]]] --transfer --from YYYY-MM-DD --to YYYY-MM-DD\n"
        "                --activity 0|1|2 [--repeat N] [--trial DIR]\n"
        "       prenosgk [ALIAS [USER [PASSWORD]]] --report N --pdf FILE\n"
        "       prenosgk [ALIAS [USER [PASSWORD]]] --deliver N\n"
        "       prenosgk [ALIAS [USER [PASSWORD]]] --journal\n"
        "       prenosgk --help | --version\n"
        "\n"
        "Without options the window starts; it asks for the login values unless all\n"
        "three are given.\n"
        "\n"
        "Batch modes run without a window and show no dialog: an alias or user not\n"
        "given takes the workstation's default (prenosgk.ini). The password is the first\n"
        "of: the PASSWORD parameter (every user of the computer can read it in the\n"
        "process list: avoid it), --password-file, the environment variable\n"
        "PRENOSGK_PASSWORD, the workstation's password, a prompt without echo when\n"
        "standard input is a terminal (not for SQLite), and the factory default. Every\n"
        "message goes to standard error, one a line; progress is shown there when it is\n"
        "a terminal.\n"
        "  --transfer           transfer the bookings of a period and activity into the\n"
        "                       general-ledger file, deliver it and stamp the bookings\n"
        "  --from YYYY-MM-DD    first value date of the period\n"
        "  --to YYYY-MM-DD      last value date of the period\n"
        "  --activity 0|1|2     0 own portfolio, 1 trading, settlement and management,\n"
        "                       2 custody\n"
        "  --repeat N           write the bookings of transfer N again (no stamping);\n"
        "                       a negative N takes every booking of the period\n"
        "  --trial DIR          a trial of that transfer: the same file and error list,\n"
        "                       written into the existing directory DIR (with the\n"
        "                       statement copy), and nothing else: no number taken,\n"
        "                       nothing stamped, recorded, kept as .OLD or delivered\n"
        "  --report N           write the exported data report of transfer N's contents\n"
        "  --pdf FILE           the PDF file the report goes to\n"
        "  --password-file FILE the database password: the file's first line; the file\n"
        "                       must be readable by its owner only (chmod 600)\n"
        "  --deliver N          deliver the kept file of transfer N, which was recorded\n"
        "                       but never delivered, with the current delivery settings\n"
        "  --journal            print the journal of transfer runs, newest first, one\n"
        "                       run a line, tab-separated, after a header line\n"
        "  -h, --help           show this text\n"
        "  --version            show the program's version\n"
        "  --                   ends the options (for a password that begins with \"-\")\n"
        "\n"
        "The file's name and place follow the delivery settings as in the window (a bare\n"
        "name lands in the current directory); the error list NAPAKE.TXT is written in\n"
        "the program's directory. SIGINT or SIGTERM stops a transfer at its next row.\n"
        "Only one transfer or delivery runs at a time on a database; another one is\n"
        "refused with a message that says who runs.\n"
        "\n"
        "After its messages a transfer says what became of the file, the bookings and\n"
        "the delivery, and sums up the file; its last lines, one per currency, are\n"
        "SKUPAJ, code, debit and credit in home currency, debit and credit in the\n"
        "currency, and DA or NE for balanced, separated by tabs.\n"
        "\n"
        "Exit status:\n"
        "  0  completed, and the file was delivered (a report, a trial: written)\n"
        "  3  completed, but the file was not delivered; it stays local and kept\n"
        "  1  stopped early with one of the program's messages (another run on the\n"
        "     database, no data, a file that cannot be written, a code table, no such\n"
        "     transfer, nothing to deliver, a later delivery to the same target,\n"
        "     stopped by a signal)\n"
        "  2  any other error (bad arguments, failed login, database error, bookings\n"
        "     of a new transfer that could not be stamped)\n");
}

QString CommandLine::version()
{
    return QStringLiteral("prenosgk ") + QLatin1String(PRENOSGK_VERSION);
}
