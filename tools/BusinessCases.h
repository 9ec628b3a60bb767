#pragma once

#include <vector>

// The kinds of business a securities back office books, each as one double-entry
// pair: the debit booking on one account and the credit booking on the other,
// both of the same amount. The demo and the benchmark draw their bookings from them.
struct BusinessCase
{
    char activity;      // KNJIZBE.DEJAVNOST and DOG.SFDJV: L, N, T, U or C
    const char *debit;  // account code of the debit booking
    const char *credit; // account code of the credit booking
    const char *text;   // booking text, UTF-8
    bool withSecurity;  // the booking names a security type (and its issuer)
    int weight;         // how often the case occurs, relative to the others
    long long maxCents; // largest amount, in cents
};

const std::vector<BusinessCase> &businessCases();
