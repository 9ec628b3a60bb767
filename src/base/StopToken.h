#pragma once

#include <atomic>

// The user's request to end the work under way: "Konec" and the window's close box,
// or in the batch mode SIGINT and SIGTERM (StopSignals), where pending messages run.
// Whoever starts a transfer hands one to it; the run looks at it between rows and
// while it waits for its stamps, stops, and clears it, so that the next run starts
// afresh. Set and read on one thread; atomic so that a worker may read it too.
class StopToken
{
public:
    void request() { m_requested = true; }
    bool requested() const { return m_requested; }
    void clear() { m_requested = false; }

private:
    std::atomic_bool m_requested = false;
};
