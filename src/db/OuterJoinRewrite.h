#pragma once

#include "db/SqlTokenizer.h"

#include <QSqlDatabase>
#include <QString>

// Rewrites a statement written with Oracle's "(+)" outer-join marks into standard
// LEFT JOINs, as Oracle itself reads the marks: in a WHERE clause, a top-level
// AND-conjunct that marks a column of table T with "(+)" joins T as an outer
// table, ON all of T's marked conjuncts (marks removed); those conjuncts leave the
// WHERE clause and every other conjunct stays there, so a condition on T without
// a mark still filters after the join. Subqueries in parentheses are rewritten the
// same way. A statement without marks is returned unchanged, byte for byte; so is
// everything outside the FROM and WHERE clauses of a query that has marks.
//
// The FROM list becomes "A JOIN B ON 1=1 LEFT JOIN T ON ...": the inner tables
// first, in their written order, then each outer table after the tables its
// conditions name. Across a comma an ON clause could not name A on PostgreSQL, and
// a CROSS JOIN would fix SQLite's join order; an inner JOIN ON 1=1 does neither.
// The "--" comments of the tables and conditions it moves become blanks: such a
// comment would run on over whatever comes to stand after it on its line.
//
// Literals and comments are read as the back end the statement goes to reads
// them (see SqlTokenizer), so nothing inside them is taken for a mark, a keyword
// or the end of a condition, and no comment ends elsewhere than there. A
// comment, literal or quoted name that is not closed, or a comment that back
// ends end in different places when the back end is not known, is refused: what
// it swallows would change with the place the rewrite gives it.
//
// What the rule cannot express ("(+)" under an OR, on both sides of a comparison,
// one table outer-joined to two others, a mark outside the WHERE clause of a
// SELECT or after a column without its table), and parentheses nested deeper than
// maxSqlNesting, throw DbError (an AppError) whose text gives the reason and the
// statement.
QString rewriteOuterJoins(const QString &oracleSql, SqlBackend backend);

// The back end of an open connection, as the rewrite needs to know it.
SqlBackend sqlBackend(const QSqlDatabase &database);
