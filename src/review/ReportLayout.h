#pragma once

#include "review/ReportRows.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

// One thing a band prints: a text in its box, or a rectangle drawn as a rule.
// Boxes are in millimetres from the band's top-left corner.
struct ReportItem
{
    QRectF box;   // a text of width 0 is as wide as it needs, from the left edge
    QString text; // empty for a rule
    Qt::Alignment alignment = Qt::AlignLeft;
    bool heading = false; // bold and underlined
    bool rule = false;
};

struct ReportBand
{
    enum Kind
    {
        PageHeader,     // every page
        Title,          // first page only
        ColumnHeadings, // every page
        GroupHeader,    // a run of equal activity codes starts
        Detail,         // one row
        GroupFooter,    // that run's sums
        Summary,        // sums of all rows and the balance
    };
    Kind kind = Detail;
    double top = 0; // on its page, in millimetres from the printable area's top
    double height = 0;
    QList<ReportItem> items;
};

struct ReportPage
{
    QList<ReportBand> bands;
};

// Hands on the pages of a report one at a time, in their order.
using ReportPageSink = std::function<void(const ReportPage &)>;

// The exported data report laid out as its rows come: a group per run of equal
// SFDJV with its sums, and the sums of all rows with the balance (debit minus
// credit) at the end. A page is handed on as soon as it is full, so that a report
// of any length holds one page and its running sums. Dates, times and amounts
// ("#,###,##0.00") are written in the locale's forms.
class ReportPages
{
public:
    ReportPages(const QDateTime &printedAt, const QLocale &locale, ReportPageSink sink);
    ~ReportPages();
    ReportPages(const ReportPages &) = delete;
    ReportPages &operator=(const ReportPages &) = delete;

    void add(const ReportRow &row);
    // The last group's sums, the report's sums and its last page.
    void finish();

private:
    struct State;
    std::unique_ptr<State> m;
};

// The exported data report's pages: A4 portrait, 10 mm margins, bands 190 mm
// wide, positions in millimetres from the printable area's top-left corner. The
// layout knows no painter, so the preview, the printer and a PDF file print the same.
struct ReportLayout
{
    static constexpr double margin = 10.0;
    static constexpr double pageWidth = 190.0;
    static constexpr double pageHeight = 277.0;

    // An amount in cents under the report's mask: thousands grouped, two decimals.
    static QString amount(qint64 cents, const QLocale &locale);
};
