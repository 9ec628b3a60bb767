#include "ModedFile.h"
#include "RecordingUi.h"

#include "base/AppError.h"
#include "batch/BatchLogin.h"
#include "batch/CommandLine.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Mode = CommandLine::Mode;

// Registers the mode enum with the meta-type system so that QTest::addColumn<Mode> and QFETCH can
// carry it in helpAndVersion_data.
Q_DECLARE_METATYPE(Mode)

// What the program's command line asks for, and what it refuses.
class tst_CommandLine : public QObject
{
    Q_OBJECT

private slots:
    void windowTakesTheParametersAsAlways_data();
    void windowTakesTheParametersAsAlways();
    void transfer_data();
    void transfer();
    void trial();
    void report();
    void deliverAndJournal();
    void helpAndVersion_data();
    void helpAndVersion();
    void refused_data();
    void refused();
    void batchPassword_data();
    void batchPassword();
};

// Without a mode option the arguments pass through untouched, even a fourth and fifth one and even
// one starting with a dash such as "-p", which window mode does not take for an option.
void tst_CommandLine::windowTakesTheParametersAsAlways_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList();
    QTest::newRow("alias") << QStringList{u"LBTEST"_s};
    QTest::newRow("further parameters") << QStringList{u"LB"_s, u"u"_s, u"p"_s, u"x"_s, u"y"_s};
    QTest::newRow("password with a dash") << QStringList{u"LB"_s, u"u"_s, u"-p"_s};
}

void tst_CommandLine::windowTakesTheParametersAsAlways()
{
    QFETCH(QStringList, arguments);
    const CommandLine line = CommandLine::parse(arguments);
    QCOMPARE(line.mode, Mode::Window);
    QCOMPARE(line.parameters, arguments);
}

// The period mixes the "--from value" and "--to=value" forms, so both spellings are covered in
// every row.
void tst_CommandLine::transfer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<int>("activity");
    QTest::addColumn<int>("repeatNumber");

    const QStringList period{u"--transfer"_s, u"--from"_s, u"2019-01-01"_s, u"--to=2019-01-31"_s};
    QTest::newRow("new transfer, defaults for the login")
        << period + QStringList{u"--activity"_s, u"0"_s} << QStringList() << 0 << 0;
    // Login values may come before or after the options; either way they end up in parameters in
    // their given order.
    QTest::newRow("login values before the options")
        << QStringList{u"LB"_s, u"u"_s, u"p"_s} + period + QStringList{u"--activity=2"_s}
        << QStringList{u"LB"_s, u"u"_s, u"p"_s} << 2 << 0;
    QTest::newRow("login values after the options")
        << period + QStringList{u"--activity"_s, u"1"_s, u"LB"_s, u"u"_s}
        << QStringList{u"LB"_s, u"u"_s} << 1 << 0;
    // After "--" every argument is a parameter, so a password like "--p" is kept rather than read
    // as an option.
    QTest::newRow("password with a dash after --")
        << period + QStringList{u"--activity"_s, u"0"_s, u"--"_s, u"LB"_s, u"u"_s, u"--p"_s}
        << QStringList{u"LB"_s, u"u"_s, u"--p"_s} << 0 << 0;
    QTest::newRow("repeat") << period + QStringList{u"--activity"_s, u"0"_s, u"--repeat"_s, u"7"_s}
                            << QStringList() << 0 << 7;
    // An explicit repeat of 0 gives the same repeatNumber as no --repeat at all, that is, a new
    // transfer.
    QTest::newRow("repeat 0 is a new transfer")
        << period + QStringList{u"--activity"_s, u"0"_s, u"--repeat=0"_s} << QStringList() << 0
        << 0;
    // "-1" is taken as the value of --repeat, not as an option, and stays negative in the scope.
    QTest::newRow("negative repeat: no transfer condition")
        << period + QStringList{u"--activity"_s, u"0"_s, u"--repeat"_s, u"-1"_s} << QStringList()
        << 0 << -1;
}

void tst_CommandLine::transfer()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, parameters);
    QFETCH(int, activity);
    QFETCH(int, repeatNumber);
    const CommandLine line = CommandLine::parse(arguments);
    QCOMPARE(line.mode, Mode::Transfer);
    QCOMPARE(line.parameters, parameters);
    QCOMPARE(line.scope.from, QDate(2019, 1, 1));
    QCOMPARE(line.scope.to, QDate(2019, 1, 31));
    QCOMPARE(int(line.scope.activity), activity);
    QCOMPARE(line.scope.repeatNumber, repeatNumber);
}

// The --trial value keeps its space, and with no --repeat the repeat number defaults to 0.
void tst_CommandLine::trial()
{
    const CommandLine line =
        CommandLine::parse({u"--transfer"_s, u"--from"_s, u"2019-01-01"_s, u"--to"_s,
                            u"2019-01-31"_s, u"--activity"_s, u"1"_s, u"--trial"_s, u"out dir"_s});
    QCOMPARE(line.mode, Mode::Transfer);
    QCOMPARE(line.trialDirectory, u"out dir"_s);
    QCOMPARE(int(line.scope.activity), 1);
    QCOMPARE(line.scope.repeatNumber, 0);
}

// The alias alone is the only parameter here; passwordFile stays empty when --password-file is not
// given.
void tst_CommandLine::report()
{
    const CommandLine line =
        CommandLine::parse({u"LB"_s, u"--report"_s, u"12"_s, u"--pdf"_s, u"out/r.pdf"_s});
    QCOMPARE(line.mode, Mode::Report);
    QCOMPARE(line.parameters, QStringList{u"LB"_s});
    QCOMPARE(line.reportNumber, 12);
    QCOMPARE(line.pdfFile, u"out/r.pdf"_s);
    QCOMPARE(line.passwordFile, QString());

    // Uses "--pdf=r.pdf" to show that the "=" form also works for report options.
    const QStringList withPasswordFile{
        u"LB"_s,          u"--report"_s,        u"12"_s,
        u"--pdf=r.pdf"_s, u"--password-file"_s, u"/etc/prenosgk/pw"_s};
    QCOMPARE(CommandLine::parse(withPasswordFile).passwordFile, u"/etc/prenosgk/pw"_s);
}

void tst_CommandLine::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Mode>("mode");
    QTest::newRow("--help") << QStringList{u"--help"_s} << Mode::Help;
    QTest::newRow("-h") << QStringList{u"-h"_s} << Mode::Help;
    // --help wins over a mode given with it.
    QTest::newRow("help with a mode") << QStringList{u"--transfer"_s, u"--help"_s} << Mode::Help;
    QTest::newRow("--version") << QStringList{u"--version"_s} << Mode::Version;
}

void tst_CommandLine::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(Mode, mode);
    QCOMPARE(CommandLine::parse(arguments).mode, mode);
    // Checked in every row, though it does not depend on the arguments.
    QCOMPARE(CommandLine::version(), u"prenosgk 4.0.0"_s);
}

void tst_CommandLine::deliverAndJournal()
{
    // Alias and user are kept as parameters next to the delivery number.
    const CommandLine deliver = CommandLine::parse({u"LB"_s, u"u"_s, u"--deliver"_s, u"7"_s});
    QCOMPARE(deliver.mode, Mode::Deliver);
    QCOMPARE(deliver.deliverNumber, 7);
    QCOMPARE(deliver.parameters, (QStringList{u"LB"_s, u"u"_s}));
    QCOMPARE(CommandLine::parse({u"--journal"_s}).mode, Mode::Journal);
}

void tst_CommandLine::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");

    // Builds a transfer line without --activity so that each row can add its own options or leave
    // --activity out.
    const auto transfer = [](const QStringList &more) {
        return QStringList{u"--transfer"_s, u"--from"_s, u"2019-01-01"_s, u"--to"_s,
                           u"2019-01-31"_s} +
               more;
    };
    // Each row compares the whole refusal text, so the wording of every message is fixed by these
    // rows.
    QTest::newRow("no mode") << QStringList{u"--from"_s, u"2019-01-01"_s}
                             << u"Izberite --transfer, --report, --deliver ali --journal."_s;
    QTest::newRow("both modes") << transfer({u"--activity"_s, u"0"_s, u"--report"_s, u"1"_s})
                                << u"--report ne gre skupaj z --transfer."_s;
    QTest::newRow("no activity") << transfer({}) << u"Manjka --activity."_s;
    QTest::newRow("no end of the period")
        << QStringList{u"--transfer"_s, u"--from"_s, u"2019-01-01"_s, u"--activity"_s, u"0"_s}
        << u"Manjka --to."_s;
    QTest::newRow("activity 3") << transfer({u"--activity"_s, u"3"_s})
                                << u"--activity 3: izberite 0, 1 ali 2."_s;
    QTest::newRow("activity name")
        << transfer({u"--activity"_s, u"L"_s}) << u"--activity L: izberite 0, 1 ali 2."_s;
    QTest::newRow("no such day") << QStringList{u"--transfer"_s, u"--from"_s,     u"2019-02-30"_s,
                                                u"--to"_s,       u"2019-03-01"_s, u"--activity"_s,
                                                u"0"_s}
                                 << u"--from 2019-02-30: ni datum v obliki LLLL-MM-DD."_s;
    QTest::newRow("date in another form")
        << QStringList{u"--transfer"_s, u"--from"_s,     u"1.1.2019"_s, u"--to"_s,
                       u"2019-03-01"_s, u"--activity"_s, u"0"_s}
        << u"--from 1.1.2019: ni datum v obliki LLLL-MM-DD."_s;
    // The window would take text in the number field for a new transfer.
    QTest::newRow("repeat not a number")
        << transfer({u"--activity"_s, u"0"_s, u"--repeat"_s, u"x"_s})
        << u"--repeat x: ni celo število."_s;
    QTest::newRow("option given twice")
        << transfer({u"--activity"_s, u"0"_s, u"--activity"_s, u"1"_s})
        << u"--activity je podan večkrat."_s;
    QTest::newRow("report option with a transfer")
        << transfer({u"--activity"_s, u"0"_s, u"--pdf"_s, u"r.pdf"_s})
        << u"--pdf ne gre skupaj z --transfer."_s;
    QTest::newRow("trial with a report")
        << QStringList{u"--report"_s, u"1"_s, u"--pdf"_s, u"r.pdf"_s, u"--trial"_s, u"d"_s}
        << u"--trial ne gre skupaj z --report."_s;
    QTest::newRow("trial without its directory")
        << transfer({u"--activity"_s, u"0"_s, u"--trial="_s}) << u"--trial potrebuje mapo."_s;
    QTest::newRow("report without its file")
        << QStringList{u"--report"_s, u"1"_s} << u"Manjka --pdf."_s;
    QTest::newRow("report of no number")
        << QStringList{u"--report"_s, u"last"_s, u"--pdf"_s, u"r.pdf"_s}
        << u"--report last: ni celo število."_s;
    QTest::newRow("deliver with a transfer")
        << transfer({u"--activity"_s, u"0"_s, u"--deliver"_s, u"1"_s})
        << u"--deliver ne gre skupaj z --transfer."_s;
    QTest::newRow("deliver of no number")
        << QStringList{u"--deliver"_s, u"last"_s} << u"--deliver last: ni celo število."_s;
    QTest::newRow("journal with a delivery") << QStringList{u"--deliver"_s, u"1"_s, u"--journal"_s}
                                             << u"--journal ne gre skupaj z --deliver."_s;
    // No text repeats an argument that may be a password.
    QTest::newRow("four parameters")
        << QStringList{u"LB"_s, u"u"_s, u"s3cret"_s, u"x"_s} + transfer({u"--activity"_s, u"0"_s})
        << u"Preveč parametrov: 4 (največ ALIAS UPORABNIK GESLO)."_s;
    // The argument is named by its 1-based position, not its text. For example, "--activty"
    // follows the five arguments of the transfer prefix, so it is the sixth and gives %1 = 6.
    const QString notAnOption =
        u"Argument %1 ni izbira programa (geslo, ki se začne z \"-\", pride za \"--\")."_s;
    QTest::newRow("unknown option") << transfer({u"--activty"_s, u"0"_s}) << notAnOption.arg(6);
    // "--s3cret" comes before "--", so it is read as an unknown option at position 3 rather than
    // as a password.
    QTest::newRow("password with dashes before --")
        << QStringList{u"LB"_s, u"u"_s, u"--s3cret"_s} + transfer({u"--activity"_s, u"0"_s})
        << notAnOption.arg(3);
    QTest::newRow("password with a dash before --")
        << QStringList{u"LB"_s, u"u"_s, u"-s3cret"_s} + transfer({u"--activity"_s, u"0"_s})
        << notAnOption.arg(3);
    // "-1" is accepted as the value of --repeat, but the later "-s3cret" is still refused: it is
    // the twelfth argument, after the five of the prefix and six more.
    QTest::newRow("password with a dash after a value with a dash")
        << transfer(
               {u"--activity"_s, u"0"_s, u"--repeat"_s, u"-1"_s, u"LB"_s, u"u"_s, u"-s3cret"_s})
        << notAnOption.arg(12);
    QTest::newRow("password file without a name")
        << transfer({u"--activity"_s, u"0"_s, u"--password-file="_s})
        << u"--password-file potrebuje ime datoteke."_s;
    QTest::newRow("value missing")
        << QStringList{u"--transfer"_s, u"--activity"_s} << u"Izbiri --activity manjka vrednost."_s;
    QTest::newRow("value on an option without one")
        << transfer({u"--activity"_s, u"0"_s, u"--journal=1"_s})
        << u"Izbira --journal ne sprejme vrednosti."_s;
}

// The parse must throw; a return means the line was accepted, and the row fails.
void tst_CommandLine::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    try {
        CommandLine::parse(arguments);
        QFAIL("accepted");
    } catch (const CommandLineError &error) {
        QCOMPARE(error.text(), reason);
    }
}

namespace {

// How the password is asked for at the terminal in a row of batchPassword.
enum class Terminal
{
    // Leaves the prompt function empty, so BatchLogin has no way to ask.
    None,  // standard input is no terminal
    Typed, // the user types "typed"
    // The prompt returns no value, as when input ends before anything is typed.
    EndOfInput,
};

} // namespace

// Registered so that the Terminal column can be added and fetched like Mode.
Q_DECLARE_METATYPE(Terminal)

void tst_CommandLine::batchPassword_data()
{
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QByteArray>("file"); // null: no --password-file
    QTest::addColumn<int>("fileMode");    // 0: the file does not exist
    QTest::addColumn<QVariant>("environment");
    QTest::addColumn<QVariant>("workstation"); // the password in prenosgk.ini
    QTest::addColumn<Terminal>("terminal");
    QTest::addColumn<QString>("password"); // or the start of the refusal
    QTest::addColumn<bool>("refused");

    // PG is a PostgreSQL alias; LB has no section, so it is a SQLite file.
    const QStringList aliasAndUser{u"PG"_s, u"u"_s};
    // A third parameter is the password itself, which wins over every other source but also earns
    // the warning.
    const QStringList all = aliasAndUser + QStringList{u"parameter"_s};
    // Two lines: only the first one is the password, as the row that expects "file" shows.
    const QByteArray file = "file\nsecond line\n";
    const QVariant none;
    const QVariant env = u"env"_s;
    const QVariant ini = u"ini"_s;
    // Expected wherever no source gives a password, or where the prompt gets no answer.
    const QString factory = u"morvantile"_s;
    const Terminal typed = Terminal::Typed;

    // The rows run down the order of precedence: each one drops the source that won in the row
    // before it.
    QTest::newRow("parameter first, with a warning")
        << all << file << 0600 << env << ini << typed << u"parameter"_s << false;
    QTest::newRow("file before the environment")
        << aliasAndUser << file << 0600 << env << ini << typed << u"file"_s << false;
    // Mode 0400 is accepted as well as 0600; the CR LF ending is removed but the blanks around the
    // text stay.
    QTest::newRow("file: CR LF, blanks kept")
        << aliasAndUser << QByteArray(" fi le \r\n") << 0400 << none << none << Terminal::None
        << u" fi le "_s << false;
    QTest::newRow("file: no line end") << aliasAndUser << QByteArray("file") << 0600 << none << none
                                       << Terminal::None << u"file"_s << false;
    // An empty first line gives an empty password, whereas an empty file is refused further down.
    QTest::newRow("file: an empty first line")
        << aliasAndUser << QByteArray("\nx\n") << 0600 << none << none << Terminal::None
        << QString() << false;
    QTest::newRow("environment before the workstation")
        << aliasAndUser << QByteArray() << 0 << env << ini << typed << u"env"_s << false;
    // A variable that is set but empty still wins, giving an empty password instead of falling
    // through to the workstation.
    QTest::newRow("environment set empty")
        << aliasAndUser << QByteArray() << 0 << QVariant(QString()) << ini << typed << QString()
        << false;
    QTest::newRow("workstation before the prompt")
        << aliasAndUser << QByteArray() << 0 << none << ini << typed << u"ini"_s << false;
    QTest::newRow("prompt at a terminal")
        << aliasAndUser << QByteArray() << 0 << none << none << typed << u"typed"_s << false;
    // An answerless prompt falls through to the factory default, not to a refusal.
    QTest::newRow("input ended at the prompt") << aliasAndUser << QByteArray() << 0 << none << none
                                               << Terminal::EndOfInput << factory << false;
    QTest::newRow("no terminal: the factory default")
        << aliasAndUser << QByteArray() << 0 << none << none << Terminal::None << factory << false;
    // LB has no alias section, so it is a SQLite file: even with a terminal, the prompt is not
    // called and the factory default is used.
    QTest::newRow("SQLite has no login to ask for")
        << QStringList{u"LB"_s} << QByteArray() << 0 << none << none << typed << factory << false;

    // A file that its group or other users can read is refused outright, even though the
    // environment and the workstation could supply a password.
    const QString othersRead = u"--password-file: datoteko lahko berejo tudi drugi uporabniki"_s;
    QTest::newRow("file readable by its group")
        << aliasAndUser << file << 0640 << env << ini << typed << othersRead << true;
    QTest::newRow("file readable by others")
        << aliasAndUser << file << 0604 << env << ini << typed << othersRead << true;
    QTest::newRow("empty file") << aliasAndUser << QByteArray("") << 0600 << env << ini << typed
                                << u"--password-file: datoteka je prazna."_s << true;
    // With mode 0 the file is never written, so reading it fails and the system's reason is quoted
    // in the message.
    QTest::newRow("no such file")
        << aliasAndUser << QByteArray("") << 0 << env << ini << typed
        << u"--password-file: datoteke ni mogoče prebrati (No such file or directory)."_s << true;
}

// Where a batch run's password comes from, first found first: the parameter, the
// password file, PRENOSGK_PASSWORD, the workstation, the user at the terminal,
// the factory default.
void tst_CommandLine::batchPassword()
{
    QFETCH(QStringList, parameters);
    QFETCH(QByteArray, file);
    QFETCH(int, fileMode);
    QFETCH(QVariant, environment);
    QFETCH(QVariant, workstation);
    QFETCH(Terminal, terminal);
    QFETCH(QString, password);
    QFETCH(bool, refused);

    // The temporary home holds aliases.ini and prenosgk.ini for this row alone and is removed when
    // the test ends.
    QTemporaryDir home;
    qputenv("PRENOSGK_HOME", home.path().toUtf8());
    {
        QSettings aliases(home.filePath(u"aliases.ini"_s), QSettings::IniFormat);
        aliases.setValue(u"PG/driver"_s, u"postgresql"_s);
        aliases.setValue(u"PG/database"_s, u"backoffice"_s);
    }
    if (workstation.isValid())
        QVERIFY(ModedFile::writeIni(home.filePath(u"prenosgk.ini"_s),
                                    {{u"login/password"_s, workstation}}, 0600));
    CommandLine line;
    line.parameters = parameters;
    // A null array means no --password-file; with mode 0 the path is set but the file is never
    // created.
    if (!file.isNull()) {
        // Named like a password, as a mistaken "--password-file s3cret" would be.
        line.passwordFile = home.filePath(u"s3cret"_s);
        if (fileMode != 0)
            QVERIFY(ModedFile::write(line.passwordFile, file, mode_t(fileMode)));
    }
    // Unset otherwise, so a value from an earlier row or from the outer environment cannot decide
    // this row.
    if (environment.isValid())
        qputenv("PRENOSGK_PASSWORD", environment.toString().toUtf8());
    else
        qunsetenv("PRENOSGK_PASSWORD");
    // Holds the user of each prompt call; the last comparison checks that the prompt is asked only
    // when its answer counts.
    QStringList prompted; // whose password was asked for
    BatchLogin::Prompt prompt;
    if (terminal != Terminal::None)
        prompt = [&](const Login::LoginValues &login) -> std::optional<QString> {
            prompted << login.user;
            if (terminal == Terminal::EndOfInput)
                return std::nullopt;
            return u"typed"_s;
        };

    RecordingUi ui;
    // A row that should be refused fails here if a value comes back, and the unexpected password
    // is printed.
    try {
        const Login::LoginValues values = BatchLogin::values(line, ui, prompt);
        QVERIFY2(!refused, qPrintable(values.password));
        QCOMPARE(values.password, password);
        QCOMPARE(values.alias, parameters.value(0));
    } catch (const AppError &error) {
        QVERIFY2(refused, qPrintable(error.text()));
        // The expected column holds only the start of the message; the full refusal may go on past
        // it.
        QVERIFY2(error.text().startsWith(password), qPrintable(error.text()));
        // The refusal must not echo the file's name, which is made to look like a password.
        QVERIFY2(!error.text().contains(u"s3cret"_s), qPrintable(error.text()));
    }
    // Cleared before the checks below, since a failing QCOMPARE returns at once and would leave
    // them set for the next row.
    qunsetenv("PRENOSGK_PASSWORD");
    qunsetenv("PRENOSGK_HOME");

    // The warning about a password given as a parameter appears exactly once when a third
    // parameter is present, and no other message appears in any row.
    QCOMPARE(ui.messages, parameters.size() >= 3
                              ? QStringList{BatchLogin::passwordParameterWarning()}
                              : QStringList());
    // The prompt is asked once, for user "u", just where the typed answer won or input ended; in
    // every other row it is never called.
    QCOMPARE(prompted, password == u"typed"_s || terminal == Terminal::EndOfInput
                           ? QStringList{u"u"_s}
                           : QStringList());
}

// The tests need no application object, so none is created.
QTEST_APPLESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
