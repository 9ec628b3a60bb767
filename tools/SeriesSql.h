#pragma once

#include <QString>
#include <QStringList>

// Pieces of SQL for filling tables on the server: a series of row numbers and
// values derived from them, written once for SQLite and PostgreSQL. Every piece
// is built from the program's own numbers and constants, never from outside text.
class SeriesSql
{
public:
    explicit SeriesSql(bool postgres) : m_postgres(postgres) {}

    // A FROM item with one column i running from 1 to n: a recursive CTE on
    // SQLite, generate_series on PostgreSQL (64-bit, so products do not overflow).
    QString series(qint64 n, const QString &alias) const;

    // A well-mixed number from 0 to 2147483646, the same for the same x and salt,
    // as a parenthesised expression. x must stay below 10^9.
    static QString hash(const QString &x, int salt);

    // One of the texts, chosen by index % texts.size(); the texts hold no quote.
    static QString choice(const QString &index, const QStringList &texts);

    // An integer expression as text.
    static QString text(const QString &integer);

private:
    bool m_postgres;
};
