#pragma once

#include "review/ReportLayout.h"

#include <QList>

// Every page of a report of given rows, collected as the layout hands them on:
// for tests that look at the pages of a short report all at once.
struct LaidOutReport
{
    QList<ReportPage> pages;

    static LaidOutReport build(const QList<ReportRow> &rows, const QDateTime &printedAt,
                               const QLocale &locale)
    {
        LaidOutReport report;
        ReportPages pages(printedAt, locale,
                          [&report](const ReportPage &page) { report.pages.append(page); });
        for (const ReportRow &row : rows)
            pages.add(row);
        pages.finish();
        return report;
    }
};
