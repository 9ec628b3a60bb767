#pragma once

#include <QString>

// Rewrites a statement written with Oracle's "(+)" outer-join marks into standard
// LEFT JOINs, as Oracle itself reads the marks: in a WHERE clause, a top-level
// AND-conjunct that marks a column of table T with "(+)" joins T as an outer
// table, ON all of T's marked conjuncts (marks removed); those conjuncts leave the
// WHERE clause and every other conjunct stays there. Subqueries in parentheses are
// rewritten the same way. A statement without marks is returned unchanged.
//
// What the rule cannot express ("(+)" under an OR, on both sides of a comparison,
// one table outer-joined to two others) throws AppError naming the statement.
QString rewriteOuterJoins(const QString &oracleSql);
