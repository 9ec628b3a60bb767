#pragma once

#include "base/Activity.h"
#include "transfer/LedgerRecord.h"
#include "transfer/RecordLookups.h"

class ErrorList;
class UserInterface;

// Turns the rows of a run's booking selection into the values of data lines:
// looks up the person, the currency and the client register, and writes to the
// error list what the register cannot resolve.
//
// Made once per run, after the run's table checks. The row is read by column name
// from the open selection.
class RecordMapper
{
public:
    // The look-ups go to the database of the alias.
    RecordMapper(const QString &alias, UserInterface &ui, ErrorList &errors, Activity activity,
                 int transferNumber);

    // The values of the row's data line; rows without an amount are mapped (and may
    // add to the error list) like any other. When a person or register statement
    // fails the user is shown which, and the DbError goes on: the run must end.
    LedgerValues map(const Query &row);

    // Asks for the persons that the rows will name, and for their clients in the
    // register, ahead (see PersonLookup::preload()).
    void preload(const QSet<qint64> &persons);

private:
    Person lookUpPerson(qint64 number, const QString &failureHeading);
    void checkPartner(const Query &row, const QString &account, const Person &person);

    UserInterface &m_ui;
    ErrorList &m_errors;
    Activity m_activity;
    int m_transferNumber;
    QString m_vpo;
    PersonLookup m_persons;
    CurrencyLookup m_currencies;
    ClientRegister m_register;
};
