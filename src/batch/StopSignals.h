#pragma once

#include <csignal>

// SIGINT and SIGTERM as the batch mode's "Konec". While a StopSignals object
// lives, either signal only notes the request; the batch's user interface turns
// it into its stop token where pending messages run, and the transfer stops at
// its next row, before anything is delivered or stamped. The handler is good for
// one signal: a second one ends the program at once, as it would without it.
class StopSignals
{
public:
    StopSignals();
    // Puts the previous handlers back.
    ~StopSignals();
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // A signal arrived since the object was made.
    static bool received();

private:
    struct sigaction m_previousInterrupt;
    struct sigaction m_previousTerminate;
};
