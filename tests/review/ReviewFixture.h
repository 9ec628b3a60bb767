#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

class TestDatabase;

// Transfers in the registry and the bookings they carried, for the review's tests.
namespace ReviewFixture {

// The registry table as the program creates it at its first transfer.
void createRegistry(const TestDatabase &db);
void addTransfer(const TestDatabase &db, int number, const QDate &from, const QDate &to);

struct Booking
{
    int ctrl = 0;
    int transfer = 0;
    QDate datumv;
    QString dejavnost;
    QVariant event; // IDMASTER; null for none
    int konto = 1;  // SIFKONT.CTRL: 1 is "151000", 2 is "280000"
    double debit = 0;
    double credit = 0;
    QString text;
};

// Accounts 1 and 2, events 100 (N), 101 (C) and 102 (L).
void addCodeTables(const TestDatabase &db);
void addBooking(const TestDatabase &db, const Booking &booking);

} // namespace ReviewFixture
