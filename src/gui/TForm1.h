#pragma once

#include "base/StopToken.h"
#include "gui/WindowTransferView.h"
#include "gui/WindowUserInterface.h"
#include "transfer/BookingSelection.h"
#include "transfer/TransferStart.h"

#include <QMainWindow>

#include <memory>

class Program;

namespace Ui {
class TForm1;
}

// The main window. It owns every user action; its handlers call the core. Nothing
// in its creation touches the other windows or the data module (they are created
// after it): the start-up work runs at the first activation of the application.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit TForm1(Program &program);
    ~TForm1() override;

    // How the core reaches the user through this window.
    UserInterface &userInterface() { return *m_ui; }

    // HistoryPanel::closedHeight shows the upper strip down to the progress bar; the
    // history panel needs 495.
    void setWindowHeight(int height);

    // A transfer run keeps one of these alive while it runs. Closing the window in
    // the meantime asks the run to stop, as "Konec" does, and the window closes
    // only once the run has returned.
    class RunInProgress
    {
    public:
        explicit RunInProgress(TForm1 &window);
        ~RunInProgress();
        RunInProgress(const RunInProgress &) = delete;
        RunInProgress &operator=(const RunInProgress &) = delete;

    private:
        TForm1 &m_window;
    };
    bool runInProgress() const { return m_runs > 0; }
    // Set by "Konec" and the close box: a transfer run stops at its next look.
    StopToken &stopToken() { return m_stop; }

public slots:
    // Called at every activation of the application; the first call does the
    // start-up work, every later one returns at once.
    void AppActivate();

signals:
    // The program is to end; it ends when control is back in the event loop.
    void endRequested();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void showCaption(); // the output file's name and the bank's
    void startUp();
    void logIn();
    bool openConnection();
    void btnKonecClick();
    void endProgram();
    void runEnded();
    void btnPrenosMesecnihClick();
    void PoskusniPrenos1Click();
    void runTransfer(const QString &trialDirectory);
    void transfer(const QString &trialDirectory);
    void PrijavavDOMENO1Click();
    void DostavaPrenosa1Click();
    // The history panel.
    void bindGrid();
    void btnPonoviClick();
    void btnZgodovinaClick();
    void DBGrid1DblClick();
    void Button1Click();
    void DatumChange();
    // Says beside the controls, before any click, when the next run would repeat a transfer.
    void showNextRun();
    // Asks before a run that repeats a transfer; true when the user goes on.
    bool repeatConfirmed(const TransferScope &scope, bool trial);
    // Refuses, with a message, a period whose start follows its end; true otherwise.
    bool periodAccepted();
    // The line above the grid; "Izpis" prints only a listing of bookings.
    void showGridTitle(const QString &title, bool bookings);
    int listedRows();
    // Controls that would change what a running transfer reads, or reuse its queries.
    QList<QWidget *> controlsLockedDuringRun() const;

    Program &m_program;
    std::unique_ptr<Ui::TForm1> ui;
    std::unique_ptr<WindowUserInterface> m_ui;
    std::unique_ptr<WindowTransferView> m_transferView;
    int m_runs = 0;
    StopToken m_stop;
    bool m_closeRequested = false;
    bool m_endRequested = false;
    bool m_gridListsBookings = false;
    RememberedExport m_remembered; // what the never-shown save dialog held
};
