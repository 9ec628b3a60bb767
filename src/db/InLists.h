#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <algorithm>

// Numbers asked for or changed a thousand at a time, each thousand written as the
// values of one IN list ("1,2,3"): as many as an IN list may hold on every server
// (Oracle takes 1,000). The numbers are the database's own keys, never outside text.
//
// Calls work(values) for each thousand in turn; stops early when it returns false.
template <typename Work> void forEachInList(const QList<qint64> &numbers, Work work)
{
    constexpr qsizetype limit = 1000;
    for (qsizetype start = 0; start < numbers.size(); start += limit) {
        QStringList values;
        for (qsizetype i = start; i < std::min(start + limit, numbers.size()); ++i)
            values << QString::number(numbers.at(i));
        if (!work(values.join(QLatin1Char(','))))
            return;
    }
}

// The same thousands as values to bind: calls work(values, marks), where marks is
// the IN list's text ("?,?,?"), the same for every full thousand.
template <typename Work> void forEachBoundInList(const QList<qint64> &numbers, Work work)
{
    constexpr qsizetype limit = 1000;
    for (qsizetype start = 0; start < numbers.size(); start += limit) {
        QVariantList values;
        for (qsizetype i = start; i < std::min(start + limit, numbers.size()); ++i)
            values << numbers.at(i);
        QString marks = QStringLiteral("?,").repeated(values.size());
        marks.chop(1);
        if (!work(values, marks))
            return;
    }
}
