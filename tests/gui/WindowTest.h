#pragma once

#include "FreshState.h"
#include "TestDatabase.h"
#include "Texts.h"

#include "base/Clock.h"
#include "base/SessionValues.h"
#include "gui/MessageBox.h"
#include "gui/Program.h"
#include "gui/RadioGroup.h"
#include "gui/TForm1.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>

#include <memory>

// What the tests of the main window at work share: a session of their own and the
// program started on a test database for January 2019.
namespace WindowTest {

inline const QDate from(2019, 1, 1);
inline const QDate to(2019, 1, 31);
inline const QString refused = noComputerRefusal;

// For a test function: the state of program start (FreshState, whose working
// directory is where a run writes its file), the clock at the moment given, and
// message boxes recorded into the list instead of shown (the accounts of runs into
// accounts()). Undone when it goes.
class Session
{
public:
    explicit Session(QStringList &messages,
                     const QDateTime &now = QDateTime(QDate(2019, 2, 3), QTime(9, 30)))
    {
        Clock::setFixed(now);
        messages.clear();
        MessageBox::recordInstead(&messages);
        MessageBox::recordAccountsInstead(&m_accounts);
        MessageBox::answerInstead(&m_questions, &m_answer);
    }
    ~Session()
    {
        MessageBox::answerInstead(nullptr, nullptr);
        MessageBox::recordAccountsInstead(nullptr);
        MessageBox::recordInstead(nullptr);
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Each account as one text: its title, then its lines, joined by line feeds.
    const QStringList &accounts() const { return m_accounts; }
    // Each question asked, answered with the answer set (Yes unless set otherwise).
    const QStringList &questions() const { return m_questions; }
    void answerQuestions(bool answer) { m_answer = answer; }
    QString workDir() const { return m_state.work().chopped(1); }

private:
    FreshState m_state;
    QStringList m_accounts;
    QStringList m_questions;
    bool m_answer = true;
};

template <typename T = QWidget> T *control(Program &program, const char *name)
{
    return program.Form1->findChild<T *>(QLatin1String(name));
}

// Shows the main window and waits until its first activation has done the start-up.
inline bool startUp(Program &program)
{
    program.show();
    return QTest::qWaitFor([] { return !sessionValues().FirstActivation; });
}

// The program on the test database with its login, past its start-up, its period
// set to January 2019 as the program sets dates (not a change by hand). Null when
// the start-up does not end.
inline std::unique_ptr<Program> start(const TestDatabase &db)
{
    auto program = std::make_unique<Program>(db.loginArguments());
    if (!startUp(*program))
        return nullptr;
    for (auto [name, date] : {std::pair{"Datum1", from}, std::pair{"Datum2", to}}) {
        auto *picker = control<QDateEdit>(*program, name);
        const QSignalBlocker quiet(picker);
        picker->setDate(date);
    }
    return program;
}

inline void click(Program &program, const char *button)
{
    QTest::mouseClick(control<QPushButton>(program, button), Qt::LeftButton);
}

inline void chooseActivity(Program &program, int index)
{
    control<RadioGroup>(program, "rgDejavnost")
        ->findChild<QAbstractButton *>(QStringLiteral("rgDejavnostItem%1").arg(index))
        ->click();
}

} // namespace WindowTest
