#include "gui/TForm1.h"

#include "base/Clock.h"
#include "base/ProgramPlaces.h"
#include "base/SessionValues.h"
#include "db/DataModule.h"
#include "db/Login.h"
#include "delivery/DeliverySettings.h"
#include "gui/DirectoryDialog.h"
#include "gui/FormFont.h"
#include "gui/GridBinding.h"
#include "gui/Guarded.h"
#include "gui/MessageBox.h"
#include "gui/Program.h"
#include "gui/TForm4.h"
#include "gui/Tdostop.h"
#include "gui/TfGeslo.h"
#include "gui/WindowCaption.h"
#include "review/ContentsListing.h"
#include "review/GridTitle.h"
#include "review/History.h"
#include "review/HistoryPanel.h"
#include "review/PostRunListing.h"
#include "review/RepeatNotice.h"
#include "transfer/BookingSelection.h"
#include "transfer/KeptTransfer.h"
#include "transfer/OutputDirectoryFile.h"
#include "transfer/ProgramEnd.h"
#include "transfer/RunAccount.h"
#include "transfer/TransferRun.h"
#include "ui_TForm1.h"

#include <QCloseEvent>
#include <QInputDialog>
#include <QTimer>

#include <limits>

TForm1::TForm1(Program &program) : m_program(program), ui(std::make_unique<Ui::TForm1>())
{
    // The font first, so that the controls take it as they are created.
    applyFormFont(this);
    ui->setupUi(this);
    ui->lblOpozorilo->setText(TransferStart::runningStatus());
    m_ui = std::make_unique<WindowUserInterface>(this, ui->lblOpozorilo, ui->ProgressBar1,
                                                 ui->lblProcenti);
    m_transferView = std::make_unique<WindowTransferView>(
        ui->eStevilkaPrenosa, ui->Datum1, ui->Datum2, ui->rgDejavnost, ui->lblSteviloZapisov);
    // Shown by the transfer run and the history panel when they need them.
    const QList<QWidget *> hidden{ui->lblOpozorilo, ui->lblProcenti,        ui->ProgressBar1,
                                  ui->pnlPonovitev, ui->lblNaslednjiPrenos, ui->pnlLogo};
    // Nothing listed yet: nothing to print.
    ui->Button1->setEnabled(false);
    for (QWidget *control : hidden)
        control->hide();
    // White captions on the gray window, and a black dot in a white circle, so that
    // the chosen activity shows (a style sheet colour would paint the dot white too).
    QPalette activities = ui->rgDejavnost->palette();
    activities.setColor(QPalette::WindowText, Qt::white);
    activities.setColor(QPalette::Base, Qt::white);
    activities.setColor(QPalette::Text, Qt::black);
    ui->rgDejavnost->setPalette(activities);
    // Labels take the size of their text in the window's font.
    for (QLabel *label : {ui->Label2, ui->Label3, ui->lblProcenti, ui->Label4})
        label->adjustSize();
    connect(ui->btnKonec, &QPushButton::clicked, this, &TForm1::btnKonecClick);
    connect(ui->btnPrenosMesecnih, &QPushButton::clicked, this, &TForm1::btnPrenosMesecnihClick);
    connect(ui->PrijavavDOMENO1, &QAction::triggered, this, &TForm1::PrijavavDOMENO1Click);
    connect(ui->DostavaPrenosa1, &QAction::triggered, this, &TForm1::DostavaPrenosa1Click);
    connect(ui->PoskusniPrenos1, &QAction::triggered, this, &TForm1::PoskusniPrenos1Click);
    connect(ui->btnPonovi, &QPushButton::clicked, this, &TForm1::btnPonoviClick);
    connect(ui->btnZgodovina, &QPushButton::clicked, this, &TForm1::btnZgodovinaClick);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui->Datum1, &QDateEdit::dateChanged, this, &TForm1::DatumChange);
    connect(ui->Datum2, &QDateEdit::dateChanged, this, &TForm1::DatumChange);
    connect(ui->eStevilkaPrenosa, &QLineEdit::textChanged, this, &TForm1::showNextRun);
    FormCreate();
}

TForm1::~TForm1() = default;

// Installs AppActivate as the handler of the application's activation. It runs
// from the event loop, after the activation has been dealt with, so that the
// modal login dialog does not open inside the window system's event.
void TForm1::FormCreate()
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    QMetaObject::invokeMethod(this, &TForm1::AppActivate, Qt::QueuedConnection);
            });
}

// The application is already active when this window is not its first (another
// one was shown before it): the window's own activation stands in for it then.
bool TForm1::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        QMetaObject::invokeMethod(this, &TForm1::AppActivate, Qt::QueuedConnection);
    return QMainWindow::event(event);
}

void TForm1::setWindowHeight(int height)
{
    resize(width(), height);
}

void TForm1::showCaption()
{
    setWindowTitle(windowCaption(sessionValues().OutputFileName, sessionValues().BankName));
}

void TForm1::AppActivate()
{
    if (!sessionValues().FirstActivation)
        return;
    // Cleared first: the dialog and the message pumping below bring further activations.
    sessionValues().FirstActivation = false;
    guarded(*m_ui, [this] { startUp(); });
}

void TForm1::startUp()
{
    bindGrid();
    setWindowHeight(HistoryPanel::closedHeight);
    m_transferView->setPeriod(Clock::today(), Clock::today());
    ui->lblProcenti->clear();
    showCaption();
    repaint();
    m_ui->processPendingMessages();

    // A workstation setting the program cannot take leaves it without a login: the
    // user is told why and the program ends, as without a connection.
    if (!guarded(*m_ui, [this] { logIn(); })) {
        emit endRequested();
        return;
    }
    m_ui->processPendingMessages();
    if (!openConnection())
        return;
    repaint();
    m_ui->processPendingMessages();
    SessionValues &session = sessionValues();
    session.DataPath = ProgramPlaces::directory(ProgramPlaces::Place::User);
    ReadOutputDirectory(session.OutputDirectory);
    KeptTransfer::tellUndelivered(*m_ui, session.DatabaseAlias,
                                  deliverySettingsForRun());
}

// The login values: the workstation's defaults and the command line, and the
// dialog unless the command line gave all three. A workstation password that
// others can read is not offered, and the user is told why.
void TForm1::logIn()
{
    Login::warnOfExposedPassword(*m_ui);
    const QStringList &parameters = m_program.parameters();
    Login::LoginValues values = Login::loginValues(parameters);
    TfGeslo &dialog = *m_program.fGeslo;
    dialog.setValues(values);
    dialog.setWindowTitle(Login::loginDialogCaption(values.alias));
    if (Login::needsLoginDialog(parameters)) {
        dialog.exec();
        values = dialog.values();
    }
    Login::useLoginValues(values);
}

// Without a connection the program cannot work: the user is told why and the
// program ends. Both texts are shown before the end is asked for, because an
// event loop that has been told to end opens no further message box.
bool TForm1::openConnection()
{
    if (Login::openConnection(*m_ui))
        return true;
    emit endRequested();
    return false;
}

// Ends the program. When the settings file cannot be written the user sees why
// and the program stays open (the connection is closed by then); the close box
// still ends it. During a transfer run it asks the run to stop, and the program
// ends once the run has returned: the connection stays open for the run until then.
void TForm1::btnKonecClick()
{
    m_stop.request();
    if (runInProgress()) {
        m_endRequested = true;
        return;
    }
    endProgram();
}

void TForm1::endProgram()
{
    guarded(*m_ui, [this] {
        ProgramEnd::closeAndSave(*m_program.DM, sessionValues().DatabaseAlias,
                                 sessionValues().OutputDirectory);
        emit endRequested();
    });
}

// The close box ends the program without writing the settings file. During a
// transfer run it only asks the run to stop; the window closes after the run.
void TForm1::closeEvent(QCloseEvent *event)
{
    if (runInProgress()) {
        m_stop.request();
        m_closeRequested = true;
        event->ignore();
        return;
    }
    event->accept();
    emit endRequested();
}

void TForm1::runEnded()
{
    if (--m_runs > 0)
        return;
    // Ended from the event loop, once the run's handler has returned.
    if (m_endRequested) {
        m_endRequested = false;
        QTimer::singleShot(0, this, &TForm1::endProgram);
    } else if (m_closeRequested) {
        m_closeRequested = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

QList<QWidget *> TForm1::controlsLockedDuringRun() const
{
    return {ui->btnPrenosMesecnih, ui->Datum1,    ui->Datum2,       ui->rgDejavnost, ui->DBGrid1,
            ui->Button1,           ui->btnPonovi, ui->btnZgodovina, ui->MainMenu1};
}

void TForm1::btnPrenosMesecnihClick()
{
    if (periodAccepted())
        runTransfer(QString());
}

// A period whose start follows its end would select nothing: it is refused before
// anything is asked, read or written.
bool TForm1::periodAccepted()
{
    const QString refusal = TransferStart::periodRefusal(ui->Datum1->date(), ui->Datum2->date());
    if (!refusal.isEmpty())
        m_ui->showMessage(refusal);
    return refusal.isEmpty();
}

// A trial of the run that "Prenos podatkov" would make now, into a directory the
// user chooses.
void TForm1::PoskusniPrenos1Click()
{
    if (!periodAccepted())
        return;
    const QString directory =
        DirectoryDialog::choose(this, QStringLiteral("Mapa za poskusni prenos"));
    if (!directory.isEmpty())
        runTransfer(directory);
}

// The transfer run, or its trial. The window stays responsive while the run lets
// pending messages run, but everything that would change what the run reads, or
// reuse its queries, is locked until the run has ended, however it ends; "Konec"
// and the close box stay usable and stop the run.
void TForm1::runTransfer(const QString &trialDirectory)
{
    RunInProgress running(*this);
    const QList<QWidget *> locked = controlsLockedDuringRun();
    for (QWidget *control : locked)
        control->setEnabled(false);
    guarded(*m_ui, [&] { transfer(trialDirectory); });
    for (QWidget *control : locked)
        control->setEnabled(true);
    ui->Button1->setEnabled(m_gridListsBookings);
    m_ui->hideProgress();
    m_ui->processPendingMessages();
}

// A trial leaves the window as it was for the next run: the caption, the
// remembered export, the output directory, the number field and the row count
// stay, and the grid keeps its listing.
void TForm1::transfer(const QString &trialDirectory)
{
    const bool trial = !trialDirectory.isEmpty();
    m_ui->processPendingMessages();
    const Activity activity = Activity(ui->rgDejavnost->itemIndex());
    const TransferScope scope{ui->Datum1->date(), ui->Datum2->date(), activity,
                              BookingSelection::repeatNumber(ui->pnlPonovitev->isVisible(),
                                                             ui->eStevilkaPrenosa->text())};
    if (scope.repeatNumber != 0 && !repeatConfirmed(scope, trial))
        return;
    SessionValues &session = sessionValues();
    const TransferRequest request =
        TransferStart::request({session.DatabaseAlias, session.DatabaseUser, session.DataPath},
                               scope, trialDirectory, m_stop);
    if (!trial) {
        session.OutputFileName =
            TransferStart::rememberExport(m_remembered, session.OutputDirectory, activity);
        session.OutputDirectory = TransferStart::outputDirectoryAfterRun();
    }

    showCaption();

    TransferRun run(*m_program.DM, *m_ui);
    bool listed = false;
    if (!trial)
        run.setListing(
            [&listed, alias = session.DatabaseAlias](TDM &dm, const TransferScope &listedScope) {
                PostRunListing::open(dm, alias, listedScope);
                listed = true;
            });
    const TransferOutcome outcome = run.run(request);
    if (listed)
        showGridTitle(GridTitle::afterRun(scope, listedRows()), true);
    if (!trial) {
        ui->lblSteviloZapisov->setText(outcome.rows > 0 ? QString::number(outcome.rows)
                                                        : QString());
        if (outcome.end == TransferOutcome::End::Completed)
            ui->eStevilkaPrenosa->setText(QString::number(outcome.transferNumber));
    }
    RunAccount::show(*m_ui, outcome);
}

// The delivery settings, behind their access code.
void TForm1::PrijavavDOMENO1Click()
{
    m_program.dostop->exec();
}

// A transfer recorded but never delivered, delivered from its kept file.
void TForm1::DostavaPrenosa1Click()
{
    bool chosen = false;
    const int number =
        QInputDialog::getInt(this, ui->DostavaPrenosa1->text(), QStringLiteral("Številka prenosa:"),
                             1, 1, std::numeric_limits<int>::max(), 1, &chosen);
    if (!chosen)
        return;
    guarded(*m_ui, [&] {
        const SessionValues &session = sessionValues();
        KeptTransfer::deliver(*m_ui,
                              {session.DatabaseAlias, session.DatabaseUser, session.DataPath},
                              number, deliverySettingsForRun());
    });
}

// The grid shows the data module's listing; the data module exists only once the
// window does.
void TForm1::bindGrid()
{
    auto *binding = new GridBinding(ui->DBGrid1, m_program.DM->DataSource1); // the grid owns it
    connect(binding, &GridBinding::rowChosen, this, &TForm1::DBGrid1DblClick);
}

// Opens and closes the history panel. Open, the grid shows whatever the last
// listing left; closing it ends any repeat the number field prepared.
void TForm1::btnPonoviClick()
{
    const bool open = ui->pnlPonovitev->isHidden();
    ui->pnlPonovitev->setVisible(open);
    ui->pnlLogo->setVisible(open);
    const HistoryPanel::Look look = HistoryPanel::setOpen(*m_program.DM, open);
    if (look.resetNumber)
        ui->eStevilkaPrenosa->setText(QStringLiteral("0"));
    ui->btnPonovi->setText(look.buttonCaption);
    setWindowHeight(look.windowHeight);
    showNextRun();
}

void TForm1::btnZgodovinaClick()
{
    guarded(*m_ui, [this] {
        History::listAll(*m_program.DM, sessionValues().DatabaseAlias);
        ui->lblSteviloZapisov->clear();
        showGridTitle(GridTitle::allTransfers(listedRows()), false);
    });
}

// Lists the transfer of the history row the grid stands on (a double-click or
// Enter in the grid).
void TForm1::DBGrid1DblClick()
{
    guarded(*m_ui, [this] {
        ContentsListing::list(*m_program.DM, sessionValues().DatabaseAlias, *m_ui, *m_transferView);
        bool listed = false;
        const int number = ui->eStevilkaPrenosa->text().toInt(&listed);
        if (listed)
            showGridTitle(GridTitle::contents(number, listedRows()), true);
    });
}

void TForm1::Button1Click()
{
    guarded(*m_ui, [this] { m_program.Form4->preview(this); });
}

// Datum1Change, Datum2Change: a period changed by hand is never taken as the
// repeat of the transfer in view.
void TForm1::DatumChange()
{
    ui->eStevilkaPrenosa->clear();
}

void TForm1::showNextRun()
{
    const QString notice = RepeatNotice::notice(BookingSelection::repeatNumber(
        ui->pnlPonovitev->isVisible(), ui->eStevilkaPrenosa->text()));
    ui->lblNaslednjiPrenos->setText(notice);
    ui->lblNaslednjiPrenos->setVisible(!notice.isEmpty());
    ui->btnPrenosMesecnih->setToolTip(notice);
    ui->PoskusniPrenos1->setToolTip(notice);
}

bool TForm1::repeatConfirmed(const TransferScope &scope, bool trial)
{
    const QString title = (trial ? ui->PoskusniPrenos1->text() : ui->btnPrenosMesecnih->text())
                              .remove(QLatin1Char('&'));
    return MessageBox::ask(
        this, title,
        RepeatNotice::question(sessionValues().DatabaseAlias, scope, trial));
}

void TForm1::showGridTitle(const QString &title, bool bookings)
{
    ui->lblVsebina->setText(title);
    m_gridListsBookings = bookings;
    ui->Button1->setEnabled(bookings);
}

int TForm1::listedRows()
{
    ListingModel &model = m_program.DM->DataSource1.model();
    model.fetchAll();
    return model.rowCount();
}

TForm1::RunInProgress::RunInProgress(TForm1 &window) : m_window(window)
{
    ++m_window.m_runs;
}

TForm1::RunInProgress::~RunInProgress()
{
    m_window.runEnded();
}
