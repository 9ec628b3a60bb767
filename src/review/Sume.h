#pragma once

class TDM;

// Moves once through the listing the grid holds, with the grid detached, and
// attaches it again standing on the last row. A row that cannot be fetched ends
// the pass where it is.
void Sume(TDM &dm);
