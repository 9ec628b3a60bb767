#include "review/HistoryPanel.h"

#include "app/DataModule.h"

namespace HistoryPanel {

Look setOpen(TDM &dm, bool open)
{
    dm.DataSource1.setEnabled(open);
    if (open)
        return {QStringLiteral("Zapri p&regled"), 495, false};
    // 165 is the height at start, with the panel's area below the window's lower edge.
    return {QStringLiteral("P&regled"), 165, true};
}

} // namespace HistoryPanel
