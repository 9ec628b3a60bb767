/*
 * Qt Test cases that drive the main window, TForm1, through Program: its designed controls,
 * start-up with zero to three command-line parameters and the login dialog, the ways the program
 * ends, a run that is in progress, failing settings and connections, the progress display and the
 * access dialog's menu item. init gives each test a fresh WindowTest::Session, built on m_messages
 * and a fixed start time, and the tests compare the messages it collects; cleanup destroys it.
 * LoginDialogAnswerer must exist before startUp, because the login dialog is modal and only its
 * polling timer can answer it.
 */
#include "ExpectedFile.h"
#include "Files.h"
#include "ModedFile.h"
#include "TestDatabase.h"
#include "WindowTest.h"

#include "base/Clock.h"
#include "base/ProgramSettings.h"
#include "base/SessionValues.h"
#include "db/Connection.h"
#include "gui/Program.h"
#include "gui/RadioGroup.h"
#include "gui/TForm1.h"
#include "gui/Tdostop.h"
#include "gui/TfGeslo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

// The fixed day of each session's start time (see init); after start-up both date edits must show
// it.
const QDate today(2019, 12, 5);

// Answers the login dialog whenever it is open: notes what it shows, lets the test
// act on it, then presses OK.
class LoginDialogAnswerer : public QObject
{
public:
    // The timer repeats every 10 ms and fires in whatever event loop is running, so it also
    // reaches a modal dialog that opens while the test is blocked inside startUp.
    LoginDialogAnswerer()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &LoginDialogAnswerer::answer);
        m_timer.start();
    }

    // Runs on the dialog just before OK is pressed; when it is empty the dialog is accepted with
    // the values it shows.
    std::function<void(TfGeslo &)> act;
    // Counts the dialogs answered; caption and values hold the last one seen, with values in
    // alias, user, password order.
    int shown = 0;
    QString caption;
    QStringList values;

private:
    void answer()
    {
        // Only a TfGeslo that is the active modal widget is answered; any other modal widget is
        // left alone.
        auto *dialog = qobject_cast<TfGeslo *>(QApplication::activeModalWidget());
        // The guard stops a timeout that arrives while act or the click is still running from
        // answering and counting the same dialog a second time.
        if (!dialog || m_answering)
            return;
        m_answering = true;
        ++shown;
        caption = dialog->windowTitle();
        const Login::LoginValues shownValues = dialog->values();
        values = QStringList{shownValues.alias, shownValues.user, shownValues.password};
        if (act)
            act(*dialog);
        // The click is taken as OK; loginDialogEnterMovesThroughTheFields shows that Button1
        // accepts the dialog.
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Button1")),
                          Qt::LeftButton);
        m_answering = false;
    }

    QTimer m_timer;
    bool m_answering = false;
};

// The login values that reach the test database of a back end.
Login::LoginValues loginFor(const TestDatabase &db)
{
    // The PostgreSQL back end needs the server's real account. Every other back end gets fixed
    // values that the tests then expect to find in the dialog and the session.
    if (db.backend() == QLatin1String("postgresql")) {
        const TestDatabase::Server server = TestDatabase::postgresServer();
        return {db.alias(), server.user, server.password};
    }
    return {db.alias(), QStringLiteral("ana"), QStringLiteral("skrivno")}; // SQLite has no login
}

// The workstation's default login values (the dialog offers them), in a file that
// users other than its owner may read only when the mode says so.
void setDefaultLogin(const TestDatabase &db, const Login::LoginValues &login, mode_t mode = 0600)
{
    // QVERIFY only returns from this helper, so a failed write is recorded but the calling test
    // goes on. The default 0600 lets only the owner read; the exposed-password test passes 0640.
    QVERIFY(ModedFile::writeIni(db.home() + QStringLiteral("prenosgk.ini"),
                                {{QStringLiteral("login/user"), login.user},
                                 {QStringLiteral("login/password"), login.password}},
                                mode));
}

} // namespace

using WindowTest::control;
using WindowTest::startUp;

// The main window from program start to its end.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void controlsAsDesigned_data();
    void controlsAsDesigned();
    void startsWithParameters_data();
    void startsWithParameters();
    // The rows come from TestDatabase::backendRows, so each test paired with it runs once for
    // every row that function adds.
    void activationDoesNotRepeatTheStartUp_data() { TestDatabase::backendRows(); }
    void activationDoesNotRepeatTheStartUp();
    void workstationPasswordThatOthersCanReadIsNotOffered();
    void loginDialogEnterMovesThroughTheFields();
    void loginDialogTakesTheFieldsAsTyped();
    void konecWritesTheSettingsFile_data() { TestDatabase::backendRows(); }
    void konecWritesTheSettingsFile();
    void closeBoxDoesNotWriteTheSettingsFile_data() { TestDatabase::backendRows(); }
    void closeBoxDoesNotWriteTheSettingsFile();
    void closeBoxDuringARunWaitsForTheRun_data() { TestDatabase::backendRows(); }
    void closeBoxDuringARunWaitsForTheRun();
    void settingsFileThatCannotBeWrittenKeepsTheProgramOpen_data() { TestDatabase::backendRows(); }
    void settingsFileThatCannotBeWrittenKeepsTheProgramOpen();
    void connectionFailureEndsTheProgram_data();
    void connectionFailureEndsTheProgram();
    void badWorkstationSettingEndsTheProgram();
    void progressDisplay();
    void menuItemOpensTheAccessDialog();

private:
    QStringList m_messages;
    std::optional<WindowTest::Session> m_session;
};

void tst_MainWindow::init()
{
    // Each test starts a new session at 9:30 on today, which collects the program's messages into
    // m_messages.
    m_session.emplace(m_messages, QDateTime(today, QTime(9, 30)));
}

void tst_MainWindow::cleanup()
{
    // Ends the session, so no test sees the previous test's session.
    m_session.reset();
}

void tst_MainWindow::controlsAsDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry"); // width -1: the label takes its text's size
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("tabStop");

    // A null text is not compared.
    auto row = [](const char *name, QRect geometry, const QString &text, bool hidden = false,
                  bool tabStop = true) {
        // The row name is also the object name that controlsAsDesigned looks up.
        QTest::newRow(name) << QString::fromLatin1(name) << geometry << text << hidden << tabStop;
    };
    row("cbRocne", {16, 3, 97, 17}, QStringLiteral("Tudi ročne "));
    row("btnPrenosMesecnih", {16, 22, 105, 25}, QStringLiteral("&Prenos podatkov"));
    // Passing false for tabStop makes the test require Qt::ClickFocus; rows left at true do not
    // check focus at all.
    row("btnPonovi", {16, 80, 105, 25}, QStringLiteral("P&regled"), false, false);
    row("Label2", {144, 8, -1, -1}, QStringLiteral("začetni datum"));
    row("Label3", {240, 8, -1, -1}, QStringLiteral("končni datum"));
    row("Datum1", {136, 24, 89, 21}, QString(), false, false);
    row("Datum2", {232, 24, 89, 21}, QString(), false, false);
    row("btnKonec", {392, 5, 105, 25}, QStringLiteral("&Konec"), false, false);
    row("rgDejavnost", {328, 32, 177, 73}, QStringLiteral("Dejavnost"));
    // Hidden at design time; progressDisplay shows how the status, bar and percent controls appear
    // during a run.
    row("lblOpozorilo", {136, 51, 120, 16}, QStringLiteral("Prenos v izvajanju ..."), true);
    // Below a running text of two lines.
    row("lblProcenti", {152, 98, -1, -1}, QStringLiteral("0"), true);
    row("ProgressBar1", {136, 120, 361, 16}, QString(), true);
    row("pnlPonovitev", {24, 152, 481, 257}, QString(), true);
    // With every coordinate at -1, only the text and the hidden flag are compared.
    row("Label1", {-1, -1, -1, -1}, QStringLiteral("Ponovitev s številko prenosa"));
    row("eStevilkaPrenosa", {-1, -1, -1, -1}, QStringLiteral("0"));
    row("Button1", {-1, -1, -1, -1}, QStringLiteral("&Izpis"));
    row("btnZgodovina", {-1, -1, -1, -1}, QStringLiteral("&Vsi prenosi"));
    row("lblSteviloZapisov", {-1, -1, -1, -1}, QStringLiteral(".."));
    row("lblVsebina", {8, 42, 465, 18}, QString());
    row("DBGrid1", {8, 62, 465, 187}, QString());
    row("lblNaslednjiPrenos", {24, 446, 481, 18}, QString(), true);
    row("pnlLogo", {24, 416, 401, 25}, QString(), true);
    row("Label4", {-1, -1, -1, -1}, QStringLiteral("Verzija 4.0.0.18 december 2019"));
}

// Every control of the main window, as it is before the start-up changes it.
void tst_MainWindow::controlsAsDesigned()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(bool, hidden);
    QFETCH(bool, tabStop);

    // With no parameters and no startUp call, the window stays exactly as constructed.
    Program program({});
    QWidget *widget = program.Form1->findChild<QWidget *>(name);
    QVERIFY(widget);
    // An x of -1 skips the position check and a width of -1 skips the size check. For example,
    // Label2 {144, 8, -1, -1} checks only that it sits at (144, 8).
    if (geometry.x() >= 0)
        QCOMPARE(widget->pos(), geometry.topLeft());
    if (geometry.width() >= 0)
        QCOMPARE(widget->size(), geometry.size());
    if (!text.isNull()) {
        // A RadioGroup keeps its caption in "title", so rgDejavnost's "Dejavnost" is read from
        // there and not from "text".
        const char *property = qobject_cast<RadioGroup *>(widget) ? "title" : "text";
        QCOMPARE(widget->property(property).toString(), text);
    }
    QCOMPARE(widget->isHidden(), hidden);
    if (!tabStop)
        QCOMPARE(widget->focusPolicy(), Qt::ClickFocus);

    // These window-level checks do not depend on the row, so they repeat for every control.
    QCOMPARE(program.Form1->windowTitle(),
             QStringLiteral("PRENOSNOV PODATKOV    [datumk]   (Velmora)"));
    QCOMPARE(program.Form1->size(), QSize(535, 520));
    QCOMPARE(program.Form1->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(program.Form1->font().pointSize(), 8);
    QCOMPARE(control<QCheckBox>(program, "cbRocne")->isChecked(), true);
    QCOMPARE(control<RadioGroup>(program, "rgDejavnost")->itemIndex(), 0);
    auto *menuItem = program.Form1->findChild<QAction *>(QStringLiteral("PrijavavDOMENO1"));
    QVERIFY(menuItem);
    QCOMPARE(menuItem->text(), QStringLiteral("Prijava v DOMENO"));
    // The grid must be read-only.
    QVERIFY(control<QTableView>(program, "DBGrid1")->editTriggers() ==
            QAbstractItemView::NoEditTriggers);
}

void tst_MainWindow::startsWithParameters_data()
{
    QTest::addColumn<QString>("backend");
    // count is how many leading values of alias, user and password go on the command line.
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("caption");

    for (const QString &backend : TestDatabase::backends()) {
        auto row = [&](const char *name, int count, const char *alias, const char *caption) {
            QTest::addRow("%s, %s", qPrintable(backend), name)
                << backend << count << QString::fromLatin1(alias) << QString::fromUtf8(caption);
        };
        // Without parameters the dialog offers "LB" and the user types another alias.
        row("none", 0, "LBTEST", "PRENOSGKNOV (datumV)   Velmora ");
        // Once the alias is given, the dialog offers it and the caption shows it. In the "none"
        // row the caption shows LBTEST, the alias that was typed, not the offered LB.
        row("alias", 1, "LBTEST", "PRENOSGKNOV (datumV) LBTEST  Velmora ");
        row("alias and user", 2, "LB", "PRENOSGKNOV (datumV) LB  Velmora ");
        // With all three values there is no dialog, and the alias keeps its case in the caption.
        row("all three", 3, "Lb", "PRENOSGKNOV (datumV) Lb  Velmora ");
    }
}

void tst_MainWindow::startsWithParameters()
{
    QFETCH(QString, backend);
    QFETCH(int, count);
    QFETCH(QString, alias);
    QFETCH(QString, caption);

    // The test database is created under this row's alias, so only a login with that alias can
    // connect.
    TestDatabase db(backend, alias);
    const Login::LoginValues login = loginFor(db);
    // The dialog offers these when the command line does not give them.
    const Login::LoginValues defaults{QStringLiteral("LB"), login.user, login.password};
    setDefaultLogin(db, defaults);
    // For example, count 2 gives {alias, user} and count 0 gives an empty list.
    const QStringList parameters = QStringList{alias, login.user, login.password}.mid(0, count);
    // A snapshot, so the test can require that exactly one connection was opened (see the check
    // after start-up).
    const quint64 connections = Connection::generation();

    // Built before Program and startUp, so its timer is already running when the dialog opens.
    LoginDialogAnswerer answerer;
    Program program(parameters);
    // Set after program exists, because the lambda calls program.Form1. It must be set before
    // startUp, which is when the dialog appears.
    answerer.act = [&](TfGeslo &dialog) {
        // Activations that arrive while the dialog is open do not start anything again.
        program.Form1->AppActivate();
        // In the "none" row this changes the offered LB to LBTEST; in the other rows the field
        // already holds this alias.
        dialog.findChild<QLineEdit *>(QStringLiteral("eAlias"))->setText(alias);
    };
    QVERIFY(startUp(program));

    QCOMPARE(m_messages, QStringList());
    // The dialog appears only when the command line lacks some of the three values.
    QCOMPARE(answerer.shown, count < 3 ? 1 : 0);
    if (count < 3) {
        // For example, count 0 shows the default alias LB and count 1 shows LBTEST from the
        // command line.
        const QString shownAlias = count >= 1 ? alias : defaults.alias;
        QCOMPARE(answerer.caption, Login::loginDialogCaption(shownAlias));
        QCOMPARE(answerer.values, (QStringList{shownAlias, login.user, login.password}));
    }
    QCOMPARE(sessionValues().DatabaseAlias, alias);
    QCOMPARE(sessionValues().DatabaseUser, login.user);
    QCOMPARE(sessionValues().DatabasePassword, login.password);
    QVERIFY(Connection::isOpen(alias));
    QCOMPARE(Connection::generation(), connections + 1);

    TForm1 &form = *program.Form1;
    QCOMPARE(form.windowTitle(), caption);
    // Start-up shrinks the window from its designed height of 520 to 165.
    QCOMPARE(form.height(), 165);
    QCOMPARE(control<QDateEdit>(program, "Datum1")->date(), today);
    QCOMPARE(control<QDateEdit>(program, "Datum2")->date(), today);
    QCOMPARE(control<QLabel>(program, "lblProcenti")->text(), QString());
    for (const char *name :
         {"lblOpozorilo", "lblProcenti", "ProgressBar1", "pnlPonovitev", "pnlLogo"})
        QVERIFY2(control(program, name)->isHidden(), name);
    QCOMPARE(sessionValues().DataPath, db.home());
    // Start-up must not leave a stop request behind.
    QVERIFY(!form.stopToken().requested());
}

// The window says why the dialog does not offer the workstation's password.
void tst_MainWindow::workstationPasswordThatOthersCanReadIsNotOffered()
{
    TestDatabase db(QStringLiteral("sqlite"));
    // Mode 0640 lets the group read the file, so the program must not trust the password stored in
    // it.
    setDefaultLogin(db, {db.alias(), QStringLiteral("ana"), QStringLiteral("skrivno")}, 0640);

    LoginDialogAnswerer answerer;
    Program program({db.alias()});
    QVERIFY(startUp(program));

    // The only message is the exposed-password notice. The dialog still offers the file's user,
    // but not its password.
    QCOMPARE(m_messages, QStringList{ProgramSettings::exposedPasswordMessage()});
    QCOMPARE(answerer.values,
             (QStringList{db.alias(), QStringLiteral("ana"), QStringLiteral("morvantile")}));
    // The session takes the password that the dialog held when OK was pressed.
    QCOMPARE(sessionValues().DatabasePassword, QStringLiteral("morvantile"));
}

void tst_MainWindow::activationDoesNotRepeatTheStartUp()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    const Login::LoginValues login = loginFor(db);
    Program program({login.alias, login.user, login.password});
    QVERIFY(startUp(program));
    // Taken after start-up, so any connection that activation opened would show as a change.
    const quint64 connections = Connection::generation();

    // The user works, switches to another application and comes back.
    auto *datum1 = control<QDateEdit>(program, "Datum1");
    // Both the date and the height are set to values that a repeated start-up would reset (it sets
    // today and 165), so a repeat would be visible.
    datum1->setDate(QDate(2019, 11, 1));
    program.Form1->setWindowHeight(495);
    // Created after startUp, so it counts only dialogs that activation opens.
    LoginDialogAnswerer answerer;
    // Activation reaches the window in three ways (a direct call, a WindowActivate event and the
    // application state signal), and none of them may start the program again.
    program.Form1->AppActivate();
    QEvent activation(QEvent::WindowActivate); // sent, not posted: it stays the sender's
    QCoreApplication::sendEvent(program.Form1.get(), &activation);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    // 50 ms gives the answerer's 10 ms timer several chances to find a dialog.
    QTest::qWait(50);

    QCOMPARE(answerer.shown, 0);
    QCOMPARE(datum1->date(), QDate(2019, 11, 1));
    QCOMPARE(program.Form1->height(), 495);
    QCOMPARE(Connection::generation(), connections);
    QCOMPARE(m_messages, QStringList());
}

void tst_MainWindow::loginDialogEnterMovesThroughTheFields()
{
    // The dialog is tested alone, without Program or a session.
    TfGeslo dialog;
    dialog.setValues({QStringLiteral("LB"), QStringLiteral("ana"), QStringLiteral("skrivno")});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *eAlias = dialog.findChild<QLineEdit *>(QStringLiteral("eAlias"));
    auto *eUser = dialog.findChild<QLineEdit *>(QStringLiteral("eUser"));
    auto *eGeslo = dialog.findChild<QLineEdit *>(QStringLiteral("eGeslo"));
    auto *button = dialog.findChild<QPushButton *>(QStringLiteral("Button1"));
    // Counts Return reaching the alias field, to prove the dialog consumes the key before the
    // field sees it.
    QSignalSpy returnPressed(eAlias, &QLineEdit::returnPressed);
    QSignalSpy finished(&dialog, &QDialog::finished);

    eAlias->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), eAlias);
    // Return in a field moves focus to the next field instead of accepting the dialog.
    QTest::keyClick(eAlias, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), eUser);
    QTest::keyClick(eUser, Qt::Key_Enter); // the keypad's Enter too
    QCOMPARE(QApplication::focusWidget(), eGeslo);
    QTest::keyClick(eGeslo, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), button);
    QCOMPARE(returnPressed.count(), 0); // the key never reached the fields
    QCOMPARE(finished.count(), 0);      // nor closed the dialog on the way

    // Only Return on the button accepts, and it finishes the dialog exactly once.
    QTest::keyClick(button, Qt::Key_Return);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(eGeslo->echoMode(), QLineEdit::Password); // a password is never shown
    QCOMPARE(eAlias->text(), QStringLiteral("LB"));
}

void tst_MainWindow::loginDialogTakesTheFieldsAsTyped()
{
    TfGeslo dialog;
    // Starting values that differ from what the test types, so values() must report the edited
    // fields.
    dialog.setValues({QStringLiteral("LB"), QStringLiteral("morvantile"), QStringLiteral("x")});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *eUser = dialog.findChild<QLineEdit *>(QStringLiteral("eUser"));
    auto *eGeslo = dialog.findChild<QLineEdit *>(QStringLiteral("eGeslo"));
    eUser->clear();
    // The spaces are typed on purpose; values() must keep them untrimmed.
    QTest::keyClicks(eUser, QStringLiteral(" ana "));
    eGeslo->clear();

    const Login::LoginValues values = dialog.values();
    QCOMPARE(values.alias, QStringLiteral("LB"));
    QCOMPARE(values.user, QStringLiteral(" ana "));
    // QString compares a null string and an empty one as equal, so this holds for a cleared field
    // either way.
    QCOMPARE(values.password, QString());
}

void tst_MainWindow::konecWritesTheSettingsFile()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    const QString settingsFile = db.home() + QStringLiteral("PRENOSGKNOV.INI");
    // Two CRLF lines. Only the first becomes the output directory, with a trailing backslash
    // added.
    writeFile(settingsFile, "C:\\EXPORT\r\nD:\\DRUGO\r\n");
    const Login::LoginValues login = loginFor(db);
    Program program({login.alias, login.user, login.password});
    QSignalSpy ended(program.Form1.get(), &TForm1::endRequested);
    QVERIFY(startUp(program));
    QCOMPARE(sessionValues().OutputDirectory, QStringLiteral("C:\\EXPORT\\"));

    // Konec writes the settings file, closes the connection, requests a stop and signals the end
    // once, all without a message.
    QTest::mouseClick(control<QPushButton>(program, "btnKonec"), Qt::LeftButton);

    QCOMPARE(m_messages, QStringList());
    // The expected file stores what Konec writes after starting from this two-line file.
    COMPARE_EXPECTED(fileContent(settingsFile),
                     QStringLiteral("transfer/expected/first-of-several-lines/PRENOSGKNOV.INI"));
    QVERIFY(!Connection::isOpen(db.alias()));
    QVERIFY(program.Form1->stopToken().requested());
    QCOMPARE(ended.count(), 1);
}

void tst_MainWindow::closeBoxDoesNotWriteTheSettingsFile()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    const QString settingsFile = db.home() + QStringLiteral("PRENOSGKNOV.INI");
    const QByteArray remembered = "C:\\EXPORT\r\nD:\\DRUGO\r\n";
    writeFile(settingsFile, remembered);
    const Login::LoginValues login = loginFor(db);
    {
        Program program({login.alias, login.user, login.password});
        QSignalSpy ended(program.Form1.get(), &TForm1::endRequested);
        QVERIFY(startUp(program));

        // The close box is accepted and ends the program once, but leaves the settings file as it
        // was.
        QVERIFY(program.Form1->close());
        QCOMPARE(ended.count(), 1);
        QVERIFY(!program.Form1->isVisible());
    }
    // The connection is closed as the windows go.
    QVERIFY(!Connection::isOpen(db.alias()));
    QCOMPARE(fileContent(settingsFile), remembered);
    QCOMPARE(m_messages, QStringList());
}

void tst_MainWindow::closeBoxDuringARunWaitsForTheRun()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    const QString settingsFile = db.home() + QStringLiteral("PRENOSGKNOV.INI");
    const Login::LoginValues login = loginFor(db);
    Program program({login.alias, login.user, login.password});
    QSignalSpy ended(program.Form1.get(), &TForm1::endRequested);
    QVERIFY(startUp(program));
    TForm1 &form = *program.Form1;

    {
        // RunInProgress marks a run for as long as this scope lasts.
        TForm1::RunInProgress run(form);
        QVERIFY(form.runInProgress());
        // The user closes the window while the run lets pending messages run.
        QTimer::singleShot(0, &form, &QWidget::close);
        form.userInterface().processPendingMessages();
        QVERIFY(form.stopToken().requested()); // what the run checks between records
        // While the run lasts, the close only requests a stop: the window, the connection and the
        // end all wait.
        QVERIFY(form.isVisible());
        QVERIFY(Connection::isOpen(db.alias()));
        QCOMPARE(ended.count(), 0);
        form.stopToken().clear(); // the run stops and clears the request, as it does
    }
    QVERIFY(!form.runInProgress());
    // Leaving the scope ends the run, and only then does the deferred close happen; QTRY_VERIFY
    // allows it to arrive through the event loop.
    QTRY_VERIFY(!form.isVisible());
    QCOMPARE(ended.count(), 1);
    // The close that waited for the run writes no settings file.
    QVERIFY(!QFile::exists(settingsFile));
}

void tst_MainWindow::settingsFileThatCannotBeWrittenKeepsTheProgramOpen()
{
    QFETCH(QString, backend);
    TestDatabase db(backend);
    const Login::LoginValues login = loginFor(db);
    Program program({login.alias, login.user, login.password});
    QSignalSpy ended(program.Form1.get(), &TForm1::endRequested);
    QVERIFY(startUp(program));
    // A directory in the settings file's place.
    QVERIFY(QDir(db.home()).mkdir(QStringLiteral("PRENOSGKNOV.INI")));

    QTest::mouseClick(control<QPushButton>(program, "btnKonec"), Qt::LeftButton);

    // The failure is reported as one message that names the file.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.at(0).contains(QStringLiteral("PRENOSGKNOV.INI")),
             qPrintable(m_messages.at(0)));
    // The program stays open and does not signal its end, although the stop request and the closed
    // connection have already happened.
    QCOMPARE(ended.count(), 0);
    QVERIFY(program.Form1->isVisible());
    QVERIFY(program.Form1->stopToken().requested());
    QVERIFY(!Connection::isOpen(db.alias()));

    // The close box still ends it.
    QVERIFY(program.Form1->close());
    QCOMPARE(ended.count(), 1);
}

void tst_MainWindow::connectionFailureEndsTheProgram_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("driverText");

    // driverText is a part of the driver's message that must appear in the second message; the
    // full text depends on the driver.
    QTest::newRow("sqlite, no database file")
        << QStringLiteral("sqlite") << QStringLiteral("NIX") << QStringLiteral("x")
        << QStringLiteral("ne obstaja");
    QTest::newRow("postgresql, wrong password")
        << QStringLiteral("postgresql") << QStringLiteral("LB") << QStringLiteral("napacno")
        << QStringLiteral("password authentication failed");
}

void tst_MainWindow::connectionFailureEndsTheProgram()
{
    QFETCH(QString, backend);
    QFETCH(QString, alias);
    QFETCH(QString, password);
    QFETCH(QString, driverText);

    TestDatabase db(backend);
    // A valid settings file is present, so an empty output directory afterwards proves the file
    // was not read.
    writeFile(db.home() + QStringLiteral("PRENOSGKNOV.INI"), "C:\\EXPORT\r\n");
    Program program({alias, loginFor(db).user, password});
    QSignalSpy ended(program.Form1.get(), &TForm1::endRequested);
    // startUp itself succeeds: start-up runs to its end even though the connection fails.
    QVERIFY(startUp(program));

    // Two messages: the program's own login failure first, then the driver's text.
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages.at(0),
             QStringLiteral("Prijava v bazo z aliasom ") + alias + QStringLiteral(" ni uspela!"));
    QVERIFY2(m_messages.at(1).contains(driverText), qPrintable(m_messages.at(1)));
    QCOMPARE(ended.count(), 1);
    // The settings file is not read.
    QCOMPARE(sessionValues().OutputDirectory, QString());
    QCOMPARE(sessionValues().DataPath, QString());
}

// A value of prenosgk.ini that the program cannot take ends it before the login.
void tst_MainWindow::badWorkstationSettingEndsTheProgram()
{
    TestDatabase db(QStringLiteral("sqlite"));
    // A comma in an unquoted value is what the program rejects here. Mode 0600 keeps the
    // exposed-password path out of the way.
    QVERIFY(ModedFile::write(ProgramSettings::fileName(), "[login]\npassword=se,cret\n", 0600));
    LoginDialogAnswerer answerer;
    Program program({db.alias()});
    QSignalSpy ended(program.Form1.get(), &TForm1::endRequested);
    QVERIFY(startUp(program));

    // The message names the file, the section and the key, and shows the quoted form.
    QCOMPARE(m_messages, QStringList{QStringLiteral(
                             "prenosgk.ini, razdelek [login], ključ password: vrednost z vejico "
                             "zapišite v narekovajih: password=\"...\"")});
    QCOMPARE(ended.count(), 1);
    QCOMPARE(answerer.shown, 0);                   // no login dialog
    QCOMPARE(sessionValues().DataPath, QString()); // no session
}

// The core's progress reaches the window's controls.
void tst_MainWindow::progressDisplay()
{
    // No startUp call is needed; the user interface works on the constructed window.
    Program program({});
    UserInterface &ui = program.Form1->userInterface();
    auto *status = control<QLabel>(program, "lblOpozorilo");
    auto *bar = control<QProgressBar>(program, "ProgressBar1");
    auto *percent = control<QLabel>(program, "lblProcenti");

    // Status and progress together show the status label, the bar and the percent label.
    ui.showStatus(QStringLiteral("Poteka prepis v tekst datoteko..."));
    ui.showProgress(40);
    QVERIFY(!status->isHidden());
    QCOMPARE(status->text(), QStringLiteral("Poteka prepis v tekst datoteko..."));
    QVERIFY(status->width() >= status->sizeHint().width()); // the whole text shows
    QVERIFY(!bar->isHidden());
    QCOMPARE(bar->value(), 40);
    QCOMPARE(percent->text(), QStringLiteral("40 %"));

    // One call hides all three controls again.
    ui.hideProgress();
    QVERIFY(status->isHidden());
    QVERIFY(bar->isHidden());
    QVERIFY(percent->isHidden());

    // Messages and errors both reach m_messages, in the order they were shown.
    ui.showMessage(QStringLiteral("Uspešno prepisanih podatkov=3"));
    ui.showError(QStringLiteral("ERROR: relation does not exist"));
    QCOMPARE(m_messages, (QStringList{QStringLiteral("Uspešno prepisanih podatkov=3"),
                                      QStringLiteral("ERROR: relation does not exist")}));
}

// "Prijava v DOMENO" opens the access code's dialog, the one made at program start.
void tst_MainWindow::menuItemOpensTheAccessDialog()
{
    Program program({});
    QString shown;
    // The queued callback runs inside the event loop of the dialog that trigger opens. If no modal
    // widget is active, shown stays empty and the final compare fails.
    QTimer::singleShot(0, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            shown = modal->windowTitle();
            // The dialog must be program.dostop, made at program start, not a new one.
            QVERIFY(modal == static_cast<QWidget *>(program.dostop.get()));
            // Closing the dialog lets trigger return.
            modal->close();
        }
    });
    program.Form1->findChild<QAction *>(QStringLiteral("PrijavavDOMENO1"))->trigger();
    QCOMPARE(shown, QStringLiteral("PRIJAVA"));
}

// QTEST_MAIN creates the application and runs every private slot of tst_MainWindow, with init and
// cleanup around each test.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
