#pragma once

#include <QString>

class TDM;

// The history panel of the main window, opened and closed by its button.
namespace HistoryPanel {

// The main window's height at start and with the panel closed: the upper strip
// down to the progress bar, with the panel's area below the window's lower edge.
constexpr int closedHeight = 165;

// What the window shows once the panel is open or closed.
struct Look
{
    QString buttonCaption;
    int windowHeight = 0;
    bool resetNumber = false; // the number field goes back to "0": no repeat prepared
};

// Attaches the grid while the panel is open (it shows whatever listing was left in
// it) and detaches it when the panel closes.
Look setOpen(TDM &dm, bool open);

} // namespace HistoryPanel
