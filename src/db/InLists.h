#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Numbers asked for or changed a thousand at a time: as many as an IN list may
// hold on every server (Oracle takes 1,000). The numbers are the database's own
// keys, never outside text.
//
// Calls work(part) for each thousand in turn; stops early when it returns false.
template <typename Work> void forEachThousand(const QList<qint64> &numbers, Work work)
{
    constexpr qsizetype limit = 1000;
    for (qsizetype start = 0; start < numbers.size(); start += limit)
        if (!work(numbers.mid(start, limit)))
            return;
}

// Each thousand written as the values of one IN list ("1,2,3").
template <typename Work> void forEachInList(const QList<qint64> &numbers, Work work)
{
    forEachThousand(numbers, [&](const QList<qint64> &part) {
        QStringList values;
        for (const qint64 number : part)
            values << QString::number(number);
        return work(values.join(QLatin1Char(',')));
    });
}

// Each thousand as values to bind: calls work(values, marks), where marks is the IN
// list's text ("?,?,?"), the same for every full thousand.
template <typename Work> void forEachBoundInList(const QList<qint64> &numbers, Work work)
{
    forEachThousand(numbers, [&](const QList<qint64> &part) {
        QVariantList values;
        for (const qint64 number : part)
            values << number;
        QString marks = QStringLiteral("?,").repeated(values.size());
        marks.chop(1);
        return work(values, marks);
    });
}
