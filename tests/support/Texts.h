#pragma once

#include <QStringList>

#include <initializer_list>

// Texts a test writes as UTF-8 literals, as a list.
inline QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// What a delivery says when the delivery settings name no computer, as the tests'
// settings mostly do: the failure, and below it why and what to set.
inline const QString noComputerRefusal =
    QString::fromUtf8("Prijava na racunalnik  ni uspela!\nNastavitve dostave nimajo računalnika. "
                      "Vpišite ga v meniju »Prijava v DOMENO«.");
