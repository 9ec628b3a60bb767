#include "db/OuterJoinRewrite.h"

#include "db/DbError.h"
#include "db/SqlTokenizer.h"

#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <queue>

// The rewrite writes every piece of the statement once, appending it where it
// belongs, and asks of a group only what nestSql() already counted in it: its
// time grows with the statement's length, however deep its parentheses nest.

namespace {

// A run of sibling nodes: a statement, the inside of a group, or a part of either.
class Span
{
public:
    Span(const SqlNode *first, const SqlNode *last) : m_first(first), m_last(last) {}
    explicit Span(const std::vector<SqlNode> &nodes)
        : m_first(nodes.data()), m_last(nodes.data() + nodes.size())
    {}
    const SqlNode *begin() const { return m_first; }
    const SqlNode *end() const { return m_last; }
    bool isEmpty() const { return m_first == m_last; }
    Span from(const SqlNode *first) const { return {first, m_last}; }
    Span upTo(const SqlNode *last) const { return {m_first, last}; }

private:
    const SqlNode *m_first = nullptr;
    const SqlNode *m_last = nullptr;
};

// The nodes of a span without blanks and comments.
std::vector<const SqlNode *> significant(Span span)
{
    std::vector<const SqlNode *> nodes;
    for (const SqlNode &node : span)
        if (!node.token.isSpace())
            nodes.push_back(&node);
    return nodes;
}

const SqlNode *findKeyword(Span span, const std::initializer_list<const char *> &keywords)
{
    for (const SqlNode &node : span)
        for (const char *keyword : keywords)
            if (node.token.isKeyword(keyword))
                return &node;
    return span.end();
}

bool isLineComment(const SqlToken &token)
{
    return token.kind == SqlToken::Comment && token.text.startsWith(QLatin1String("--"));
}

// The marks of a span that belong to the query it is part of: those of its
// nested expressions, but not those of a subquery, which are that subquery's own.
int ownMarkCount(Span span)
{
    int count = 0;
    for (const SqlNode &node : span)
        count += node.token.kind == SqlToken::Mark ? 1 : node.isSubquery() ? 0 : node.marks;
    return count;
}

bool hasOwnMarks(Span span)
{
    return ownMarkCount(span) > 0;
}

bool hasOwnOr(Span span)
{
    for (const SqlNode &node : span)
        if (node.token.isKeyword("OR") || (!node.isSubquery() && node.ors > 0))
            return true;
    return false;
}

// A "table.column" outside subqueries, and whether a mark follows it.
struct ColumnRef
{
    QString table;
    bool marked = false;
};

void collectColumns(Span span, std::vector<ColumnRef> &columns)
{
    const std::vector<const SqlNode *> nodes = significant(span);
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i]->isGroup() && !nodes[i]->isSubquery())
            collectColumns(Span(nodes[i]->children), columns);
        if (i + 2 < nodes.size() && nodes[i]->token.isName() &&
            nodes[i + 1]->token.kind == SqlToken::Dot && nodes[i + 2]->token.isName())
            columns.push_back({nodes[i]->token.nameKey(),
                               i + 3 < nodes.size() && nodes[i + 3]->token.kind == SqlToken::Mark});
    }
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Adds a blank to the text unless it is empty or ends in one, or what comes
// next begins with one.
void separate(QString &out, QChar next)
{
    if (!out.isEmpty() && !out.back().isSpace() && !next.isSpace())
        out += QLatin1Char(' ');
}

// Appends a clause, with a blank before it unless one is there.
void appendClause(QString &out, QStringView clause)
{
    if (!clause.isEmpty())
        separate(out, clause.front());
    out += clause;
}

// One table of a FROM list: where it is written and the name by which
// conditions refer to it.
struct FromTable
{
    Span span;
    QString key;
};

// A table joined as an outer table: its conditions (marks to be removed) and the
// tables they join it to.
struct OuterTable
{
    std::vector<Span> conditions;
    QSet<QString> partners;
};

// A condition between top-level ANDs, with the AND before it (none for the first).
struct Conjunct
{
    const SqlNode *andBefore;
    Span part;
};

// Where a part of a statement ends up in the rewritten text.
enum class Placement
{
    AsWritten,   // where it stands
    FromItem,    // a table of the FROM list, reordered among the joins
    OnCondition, // moved from WHERE into an ON clause, its marks taken out
};

class Rewriter
{
public:
    explicit Rewriter(const QString &statement) : m_statement(statement) {}

    // Appends a statement, or what stands between a subquery's parentheses.
    void statement(Span span, QString &out) const
    {
        const SqlNode *part = span.begin();
        for (const SqlNode *node = span.begin(); node != span.end(); ++node) {
            if (!isSetOperator(node->token))
                continue;
            const SqlNode *op = node;
            // The operator, with the ALL or DISTINCT that may follow it.
            const SqlNode *next = node + 1;
            while (next != span.end() && next->token.isSpace())
                ++next;
            if (next != span.end() &&
                (next->token.isKeyword("ALL") || next->token.isKeyword("DISTINCT")))
                node = next;
            // A condition moved out from before it takes its blank with it.
            if (queryPart(Span(part, op), out))
                separate(out, op->token.text.front());
            text(Span(op, node + 1), out);
            part = node + 1;
        }
        queryPart(span.from(part), out);
    }

    [[noreturn]] void fail(const QString &reason) const
    {
        throw DbError(QStringLiteral("Stavka z zunanjimi stiki \"(+)\" ni mogoče zapisati z "
                                     "LEFT JOIN: %1.\n%2")
                          .arg(reason, m_statement),
                      m_statement);
    }

private:
    static bool isSetOperator(const SqlToken &token)
    {
        return token.isKeyword("UNION") || token.isKeyword("INTERSECT") ||
               token.isKeyword("MINUS") || token.isKeyword("EXCEPT");
    }

    // Appends one query of a statement; returns whether it was rewritten.
    bool queryPart(Span span, QString &out) const
    {
        const SqlNode *first = span.begin();
        while (first != span.end() && first->token.isSpace())
            ++first;
        const bool rewritten =
            first != span.end() && first->token.isKeyword("SELECT") && hasOwnMarks(span);
        if (rewritten)
            select(span, out);
        else
            text(span, out);
        return rewritten;
    }

    // The span's text as written, with its subqueries rewritten; a mark there has
    // no FROM list it could join.
    void text(Span span, QString &out) const { pieces(span, Placement::AsWritten, out); }

    void separatedText(Span span, QString &out) const
    {
        if (!span.isEmpty())
            separate(out, firstChar(*span.begin(), Placement::AsWritten));
        text(span, out);
    }

    // A part that the rewrite moves (a FROM item, an ON condition), without the
    // blanks around it, and after a blank. Its "--" comments become blanks: such a
    // comment ends only at its line end, and would run on over whatever comes to
    // stand after it on its line. The marks of an ON condition are taken out.
    void moved(Span span, Placement placement, QString &out) const
    {
        const auto blank = [](const SqlNode &node) {
            return node.token.kind == SqlToken::Space || isLineComment(node.token);
        };
        const SqlNode *first = span.begin();
        const SqlNode *last = span.end();
        while (first != last && blank(*first))
            ++first;
        while (last != first && blank(*(last - 1)))
            --last;
        if (first != last)
            separate(out, firstChar(*first, placement));
        pieces(Span(first, last), placement, out);
    }

    // The first character a node adds to the text.
    static QChar firstChar(const SqlNode &node, Placement placement)
    {
        if (node.isGroup())
            return QLatin1Char('(');
        if (placement != Placement::AsWritten && isLineComment(node.token))
            return QLatin1Char(' ');
        return node.token.text.front();
    }

    void pieces(Span span, Placement placement, QString &out) const
    {
        bool afterMark = false;
        for (const SqlNode &node : span) {
            if (node.token.kind == SqlToken::Mark) {
                if (placement != Placement::OnCondition)
                    fail(QStringLiteral("oznaka \"(+)\" zunaj pogoja WHERE stavka SELECT"));
                while (!out.isEmpty() && out.back().isSpace())
                    out.chop(1);
                afterMark = true;
                continue;
            }
            if (placement != Placement::AsWritten && isLineComment(node.token)) {
                out += QLatin1Char(' ');
                continue;
            }
            // "D.X (+)IS NULL" must not become "D.XIS NULL".
            if (afterMark && !out.isEmpty() && isNameChar(out.back()) &&
                isNameChar(firstChar(node, placement)))
                out += QLatin1Char(' ');
            afterMark = false;
            if (node.isGroup()) {
                out += QLatin1Char('(');
                if (node.isSubquery())
                    statement(Span(node.children), out);
                else
                    pieces(Span(node.children), placement, out);
                out += QLatin1Char(')');
            } else {
                out += node.token.text;
            }
        }
    }

    void select(Span span, QString &out) const;
    std::vector<FromTable> fromTables(Span span) const;
    std::vector<Conjunct> conjuncts(Span span) const;
    void collectMarked(Span span, std::vector<Span> &marked) const;
    bool remainingConditions(Span span, bool separated, QString &out) const;
    void joinedTables(const std::vector<FromTable> &tables, const std::vector<Span> &marked,
                      QString &out) const;
    void addCondition(Span condition, const QSet<QString> &keys,
                      QHash<QString, OuterTable> &outer) const;

    const QString &m_statement;
};

// A query block with marks of its own: FROM gets the outer tables as LEFT JOINs,
// WHERE keeps every condition but theirs.
void Rewriter::select(Span span, QString &out) const
{
    const SqlNode *from = findKeyword(span, {"FROM"});
    const SqlNode *where = findKeyword(span.from(from), {"WHERE"});
    const SqlNode *whereEnd =
        findKeyword(span.from(where), {"GROUP", "HAVING", "ORDER", "CONNECT", "START", "WINDOW",
                                       "LIMIT", "OFFSET", "FETCH", "FOR"});
    if (where == span.end() || hasOwnMarks(span.upTo(where)) || hasOwnMarks(span.from(whereEnd)))
        fail(QStringLiteral("oznaka \"(+)\" zunaj pogoja WHERE stavka SELECT"));

    const Span conditions(where + 1, whereEnd);
    std::vector<Span> marked;
    collectMarked(conditions, marked);
    const std::vector<FromTable> tables = fromTables(Span(from + 1, where));
    text(span.upTo(from + 1), out);
    joinedTables(tables, marked, out);
    const qsizetype beforeWhere = out.size();
    appendClause(out, where->token.text);
    if (!remainingConditions(conditions, true, out))
        out.truncate(beforeWhere);
    separatedText(span.from(whereEnd), out);
}

std::vector<FromTable> Rewriter::fromTables(Span span) const
{
    std::vector<FromTable> tables;
    const SqlNode *item = span.begin();
    for (const SqlNode *node = span.begin(); node <= span.end(); ++node) {
        if (node != span.end() && node->token.kind != SqlToken::Comma)
            continue;
        const Span itemSpan(item, node);
        item = node + 1;
        std::vector<const SqlNode *> words = significant(itemSpan);
        // name [AS] [alias], schema.name [AS] [alias] or (subquery) [AS] alias
        size_t i = 0;
        QString key;
        if (!words.empty() && words[0]->isSubquery()) {
            i = 1;
        } else {
            while (i < words.size() && words[i]->token.isName()) {
                key = words[i]->token.nameKey();
                if (++i < words.size() && words[i]->token.kind == SqlToken::Dot)
                    ++i;
                else
                    break;
            }
        }
        if (i < words.size() && words[i]->token.isKeyword("AS"))
            ++i;
        if (i < words.size() && words[i]->token.isName())
            key = words[i++]->token.nameKey();
        if (key.isEmpty() || i != words.size())
            fail(QStringLiteral("seznam FROM ni le seznam tabel"));
        tables.push_back({itemSpan, key});
    }
    return tables;
}

// The conditions between a WHERE span's top-level ANDs. A condition with marks
// stands between them, or inside parentheses that hold only ANDs; under an OR it
// cannot be moved, so a span with an OR of its own is one condition. The AND of
// a BETWEEN is not one of them: it belongs to the last BETWEEN before it in the
// same expression, which a CASE ... END encloses as parentheses do.
std::vector<Conjunct> Rewriter::conjuncts(Span span) const
{
    if (!hasOwnMarks(span) || findKeyword(span, {"OR"}) != span.end())
        return {{nullptr, span}};
    std::vector<Conjunct> parts;
    const SqlNode *part = span.begin();
    const SqlNode *andBefore = nullptr;
    // For each CASE still open, and the span itself at the bottom: whether a
    // BETWEEN in it waits for its AND.
    std::vector<bool> between(1, false);
    for (const SqlNode *node = span.begin(); node != span.end(); ++node) {
        const SqlToken &token = node->token;
        if (token.isKeyword("CASE")) {
            between.push_back(false);
        } else if (token.isKeyword("END") && between.size() > 1) {
            between.pop_back();
        } else if (token.isKeyword("BETWEEN")) {
            between.back() = true;
        } else if (token.isKeyword("AND")) {
            if (between.back())
                between.back() = false;
            else if (between.size() == 1) {
                parts.push_back({andBefore, Span(part, node)});
                andBefore = node;
                part = node + 1;
            }
        }
    }
    parts.push_back({andBefore, span.from(part)});
    return parts;
}

// The conditions with marks, in their written order.
void Rewriter::collectMarked(Span span, std::vector<Span> &marked) const
{
    for (const Conjunct &conjunct : conjuncts(span)) {
        if (!hasOwnMarks(conjunct.part))
            continue;
        if (hasOwnOr(conjunct.part))
            fail(QStringLiteral("oznaka \"(+)\" pod OR"));
        const std::vector<const SqlNode *> nodes = significant(conjunct.part);
        if (nodes.size() == 1 && nodes.front()->isGroup())
            collectMarked(Span(nodes.front()->children), marked);
        else
            marked.push_back(conjunct.part);
    }
}

// Appends the conditions that stay in WHERE, as written (the first after a blank
// if separated); returns whether there were any.
bool Rewriter::remainingConditions(Span span, bool separated, QString &out) const
{
    bool any = false;
    for (const Conjunct &conjunct : conjuncts(span)) {
        const Span part = conjunct.part;
        if (part.isEmpty())
            continue;
        const qsizetype before = out.size();
        if (any)
            appendClause(out, conjunct.andBefore ? conjunct.andBefore->token.text
                                                 : QStringLiteral("AND"));
        if (any || separated)
            separate(out, firstChar(*part.begin(), Placement::AsWritten));
        if (!hasOwnMarks(part)) {
            text(part, out);
            any = true;
            continue;
        }
        const std::vector<const SqlNode *> nodes = significant(part);
        if (nodes.size() != 1 || !nodes.front()->isGroup()) {
            out.truncate(before); // moved into an ON clause
            continue;
        }
        const SqlNode *group = nodes.front();
        text(part.upTo(group), out);
        out += QLatin1Char('(');
        if (remainingConditions(Span(group->children), false, out)) {
            out += QLatin1Char(')');
            text(part.from(group + 1), out);
            any = true;
        } else {
            out.truncate(before);
        }
    }
    return any;
}

// Puts the condition into the ON clause of the one table whose columns it marks.
void Rewriter::addCondition(Span condition, const QSet<QString> &keys,
                            QHash<QString, OuterTable> &outer) const
{
    std::vector<ColumnRef> columns;
    collectColumns(condition, columns);
    QSet<QString> marked;
    QSet<QString> referred;
    for (const ColumnRef &column : columns) {
        if (column.marked)
            marked.insert(column.table);
        if (keys.contains(column.table))
            referred.insert(column.table);
    }
    const auto markedColumns = std::count_if(columns.cbegin(), columns.cend(),
                                             [](const ColumnRef &c) { return c.marked; });
    if (markedColumns != ownMarkCount(condition))
        fail(QStringLiteral("oznaka \"(+)\" za nečim, kar ni stolpec z imenom tabele"));
    if (marked.size() > 1)
        fail(QStringLiteral("oznaka \"(+)\" na obeh straneh pogoja"));
    const QString table = *marked.cbegin();
    if (!keys.contains(table))
        fail(QStringLiteral("oznaka \"(+)\" pri stolpcu tabele %1, ki je ni v seznamu FROM")
                 .arg(table));

    OuterTable &joined = outer[table];
    joined.conditions.push_back(condition);
    referred.remove(table);
    joined.partners.unite(referred);
}

// The FROM list with the inner tables first, joined so that an ON clause may
// refer to any of them and each planner may still choose their order, and then
// each outer table, once the tables its conditions refer to stand before it: of
// the tables ready, always the first in the written order.
void Rewriter::joinedTables(const std::vector<FromTable> &tables, const std::vector<Span> &marked,
                            QString &out) const
{
    QSet<QString> keys;
    for (const FromTable &table : tables)
        keys.insert(table.key);
    QHash<QString, OuterTable> outer;
    for (const Span &condition : marked)
        addCondition(condition, keys, outer);
    for (auto it = outer.cbegin(); it != outer.cend(); ++it) {
        if (it->partners.size() > 1) {
            QStringList partners = it->partners.values();
            partners.sort();
            fail(QStringLiteral("tabela %1 je z zunanjim stikom vezana na več tabel (%2)")
                     .arg(it.key(), partners.join(QStringLiteral(", "))));
        }
    }

    size_t placed = 0;
    for (const FromTable &table : tables) {
        if (outer.contains(table.key))
            continue;
        if (placed++ > 0)
            appendClause(out, u"JOIN");
        moved(table.span, Placement::FromItem, out);
        if (placed > 1)
            out += QLatin1String(" ON 1=1");
    }
    if (placed == 0)
        fail(QStringLiteral("vse tabele seznama FROM so vezane z zunanjim stikom"));

    // The outer tables ready to be placed, by their written position, and those
    // that wait for the one table their conditions join them to.
    std::priority_queue<size_t, std::vector<size_t>, std::greater<>> ready;
    QHash<QString, std::vector<size_t>> waiting;
    for (size_t i = 0; i < tables.size(); ++i) {
        const auto it = outer.constFind(tables[i].key);
        if (it == outer.cend())
            continue;
        if (it->partners.isEmpty() || !outer.contains(*it->partners.cbegin()))
            ready.push(i);
        else
            waiting[*it->partners.cbegin()].push_back(i);
    }
    while (!ready.empty()) {
        const FromTable &table = tables[ready.top()];
        ready.pop();
        appendClause(out, u"LEFT JOIN");
        moved(table.span, Placement::FromItem, out);
        out += QLatin1String(" ON");
        const std::vector<Span> &conditions = outer.value(table.key).conditions;
        for (size_t c = 0; c < conditions.size(); ++c) {
            if (c > 0)
                out += QLatin1String(" AND");
            moved(conditions[c], Placement::OnCondition, out);
        }
        ++placed;
        for (const size_t next : waiting.take(table.key))
            ready.push(next);
    }
    if (placed < tables.size())
        fail(QStringLiteral("tabele so z zunanjim stikom vezane druga na drugo"));
}

// Why a statement's text cannot be rewritten safely, or an empty text.
QString unreadable(const std::vector<SqlToken> &tokens)
{
    for (const SqlToken &token : tokens) {
        if (token.unclosed)
            return token.kind == SqlToken::Comment
                       ? QStringLiteral("komentar se ne zaključi")
                       : QStringLiteral("niz ali ime v narekovajih se ne zaključi");
        if (token.uncertain)
            return QStringLiteral("komentar, ki ga baze končajo na različnih mestih");
    }
    return QString();
}

} // namespace

SqlBackend sqlBackend(const QSqlDatabase &database)
{
    switch (database.driver()->dbmsType()) {
    case QSqlDriver::SQLite:
        return SqlBackend::Sqlite;
    case QSqlDriver::PostgreSQL:
        return SqlBackend::Postgresql;
    default:
        return SqlBackend::Other;
    }
}

QString rewriteOuterJoins(const QString &oracleSql, SqlBackend backend)
{
    if (!oracleSql.contains(QLatin1Char('+')))
        return oracleSql;
    const std::vector<SqlToken> tokens = tokenizeSql(oracleSql, backend);
    if (std::none_of(tokens.cbegin(), tokens.cend(),
                     [](const SqlToken &t) { return t.kind == SqlToken::Mark; }))
        return oracleSql;
    const Rewriter rewriter(oracleSql);
    const QString problem = unreadable(tokens);
    if (!problem.isEmpty())
        rewriter.fail(problem);
    std::vector<SqlNode> nodes;
    switch (nestSql(tokens, nodes)) {
    case Nesting::Nested:
        break;
    case Nesting::Unpaired:
        rewriter.fail(QStringLiteral("oklepaji niso v parih"));
    case Nesting::TooDeep:
        rewriter.fail(
            QStringLiteral("oklepaji so gnezdeni globlje od %1 ravni").arg(maxSqlNesting));
    }
    QString out;
    out.reserve(oracleSql.size() + oracleSql.size() / 4);
    rewriter.statement(Span(nodes), out);
    return out;
}
