#pragma once

#include <QString>

#include <vector>

// The back end a statement goes to, as far as it changes how the statement's
// text is read. Comments end differently: PostgreSQL ends a "--" comment at a
// carriage return or a line feed and nests "/* */" comments; SQLite ends the
// first at a line feed only and the second at the first "*/". Only PostgreSQL
// has E'...' strings and dollar quotes; only SQLite quotes names in `...` or [...].
// Any other back end is read as PostgreSQL reads literals, and a comment that
// the two would end in different places is marked uncertain.
enum class SqlBackend
{
    Sqlite,
    Postgresql,
    Other
};

// A lexical view of an SQL statement, just deep enough to rewrite its outer-join
// marks: every character of the text belongs to exactly one token, so joining the
// tokens' texts gives the statement back byte for byte. String literals, quoted
// names and comments are single tokens, so nothing inside them is ever taken for
// SQL. Oracle's outer-join mark "(+)" (blanks allowed inside) is a token of its own.
struct SqlToken
{
    enum Kind
    {
        Space,      // blanks, tabs, line ends
        Comment,    // "-- ..." to the line end, or "/* ... */"
        Word,       // keyword or unquoted name
        QuotedName, // "name"; on SQLite also `name` and [name]
        String,     // 'text' ('' a quote); on PostgreSQL E'text' (\' too), $$text$$, $tag$text$tag$
        Number,
        Parameter, // :NAME
        Mark,      // (+)
        Open,      // (
        Close,     // )
        Dot,
        Comma,
        Other // an operator character
    };

    Kind kind = Other;
    QString text;
    // A word right after a dot ("K.ORDER"): a column's name, never a keyword.
    bool qualified = false;
    // A literal, quoted name or comment that the text ends before it is closed.
    bool unclosed = false;
    // A comment that back ends end in different places ("--" with a lone carriage
    // return, "/*" inside "/* */"), read for a back end whose reading is not known.
    bool uncertain = false;

    bool isSpace() const { return kind == Space || kind == Comment; }
    bool isName() const { return kind == Word || kind == QuotedName; }
    // A word compared without regard to letter case; keyword is upper case.
    bool isKeyword(const char *keyword) const;
    // The name as the database compares it: unquoted names in upper case.
    QString nameKey() const;
};

std::vector<SqlToken> tokenizeSql(const QString &sql, SqlBackend backend);

// A statement nested by its parentheses: a node is either a token or a group that
// holds what stands between a "(" and its ")".
struct SqlNode
{
    SqlToken token; // of a group: kind Open, text "("
    std::vector<SqlNode> children;
    // Of a group, set as it is nested, so that no question about a group has to
    // descend into it again: whether its contents are a query of their own
    // ("(SELECT ...)"), and how many marks and ORs it holds outside the
    // subqueries within it.
    bool subquery = false;
    int marks = 0;
    int ors = 0;

    bool isGroup() const { return token.kind == SqlToken::Open; }
    bool isSubquery() const { return subquery; }
};

// How deep parentheses may nest. The rewrite descends into a group by recursion,
// and so does freeing the nodes, so a bound keeps the stack small; the program's
// statements nest three deep, and Oracle itself stops at 255 levels of subqueries.
constexpr int maxSqlNesting = 255;

enum class Nesting
{
    Nested,
    Unpaired, // the parentheses do not pair up
    TooDeep   // deeper than maxSqlNesting
};

// Nests the tokens into nodes, without recursion.
Nesting nestSql(const std::vector<SqlToken> &tokens, std::vector<SqlNode> &nodes);
