#pragma once

// The SQL a back end understands for outer joins: Oracle's "(+)" marks, or the
// standard LEFT JOIN. The program's statements are written in the first; for the
// second they are rewritten just before they run.
enum class Dialect
{
    Oracle,
    Ansi
};
