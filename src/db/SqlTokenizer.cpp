#include "db/SqlTokenizer.h"

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('#');
}

// Reads one token from position i of the text, as the back end reads it.
class Scanner
{
public:
    Scanner(const QString &sql, SqlBackend backend) : m_sql(sql), m_backend(backend) {}

    // The token at i; end is moved past it.
    SqlToken scan(qsizetype i, qsizetype &end) const
    {
        SqlToken token;
        token.kind = kind(i, end);
        if (end < 0) {
            end = m_sql.size();
            token.unclosed = true;
        }
        token.text = m_sql.mid(i, end - i);
        token.uncertain = m_backend == SqlBackend::Other && isUncertain(token);
        return token;
    }

private:
    // The kind of the token at i; end is set past it, or to -1 when the text
    // ends before the token is closed.
    SqlToken::Kind kind(qsizetype i, qsizetype &end) const
    {
        const QChar c = m_sql.at(i);
        end = i + 1;
        const bool postgresql = m_backend != SqlBackend::Sqlite;
        if (c.isSpace()) {
            end = skipWhile(i, [](QChar x) { return x.isSpace(); });
            return SqlToken::Space;
        }
        if (startsWith(i, "--")) {
            end = lineComment(i);
            return SqlToken::Comment;
        }
        if (startsWith(i, "/*")) {
            end = blockComment(i);
            return SqlToken::Comment;
        }
        if (c == QLatin1Char('\'')) {
            end = quoted(i, c, c);
            return SqlToken::String;
        }
        if (postgresql && (c == QLatin1Char('E') || c == QLatin1Char('e')) &&
            i + 1 < m_sql.size() && m_sql.at(i + 1) == QLatin1Char('\'')) {
            end = escapeString(i + 1);
            return SqlToken::String;
        }
        if (postgresql && c == QLatin1Char('$')) {
            end = dollarQuoted(i);
            return end == i + 1 ? SqlToken::Other : SqlToken::String;
        }
        if (c == QLatin1Char('"')) {
            end = quoted(i, c, c);
            return SqlToken::QuotedName;
        }
        if (!postgresql && (c == QLatin1Char('`') || c == QLatin1Char('['))) {
            end = c == QLatin1Char('`') ? quoted(i, c, c) : quoted(i, c, QLatin1Char(']'));
            return SqlToken::QuotedName;
        }
        if (isNameStart(c)) {
            end = skipWhile(i, isNamePart);
            return SqlToken::Word;
        }
        if (c.isDigit()) {
            end = number(i);
            return SqlToken::Number;
        }
        if (c == QLatin1Char(':') && i + 1 < m_sql.size() && isNameStart(m_sql.at(i + 1))) {
            end = skipWhile(i + 1, isNamePart);
            return SqlToken::Parameter;
        }
        if (c == QLatin1Char('(')) {
            end = mark(i);
            return end > i + 1 ? SqlToken::Mark : SqlToken::Open;
        }
        if (c == QLatin1Char(')'))
            return SqlToken::Close;
        if (c == QLatin1Char('.'))
            return SqlToken::Dot;
        if (c == QLatin1Char(','))
            return SqlToken::Comma;
        return SqlToken::Other;
    }

    // Whether SQLite and PostgreSQL would end the comment in different places.
    static bool isUncertain(const SqlToken &token)
    {
        if (token.kind != SqlToken::Comment)
            return false;
        const QString &t = token.text;
        if (t.startsWith(QLatin1String("--"))) {
            // A carriage return just before the line feed ends it for both.
            const qsizetype cr = t.indexOf(QLatin1Char('\r'));
            return cr >= 0 && cr != t.size() - 1;
        }
        return t.indexOf(QLatin1String("/*"), 2) >= 0;
    }

    // Up to the line end: a line feed, or on PostgreSQL a carriage return too
    // (its scanner's "non_newline" is neither). The line end is not part of it.
    qsizetype lineComment(qsizetype i) const
    {
        qsizetype j = i + 2;
        while (j < m_sql.size() && m_sql.at(j) != QLatin1Char('\n') &&
               !(m_backend == SqlBackend::Postgresql && m_sql.at(j) == QLatin1Char('\r')))
            ++j;
        return j;
    }

    template <typename Predicate> qsizetype skipWhile(qsizetype i, Predicate accept) const
    {
        while (i < m_sql.size() && accept(m_sql.at(i)))
            ++i;
        return i;
    }

    bool startsWith(qsizetype i, const char *text) const
    {
        return QStringView(m_sql).mid(i).startsWith(QLatin1String(text));
    }

    // A literal or quoted name runs to its closing quote; a doubled quote stands
    // for one quote inside (not so for SQLite's "[name]").
    qsizetype quoted(qsizetype i, QChar open, QChar quote) const
    {
        for (qsizetype j = i + 1; j < m_sql.size(); ++j) {
            if (m_sql.at(j) != quote)
                continue;
            if (open == quote && j + 1 < m_sql.size() && m_sql.at(j + 1) == quote)
                ++j;
            else
                return j + 1;
        }
        return unclosed;
    }

    // PostgreSQL nests block comments: "/* a /* b */ c */" is one comment; for
    // SQLite (and a back end not known) the first "*/" ends it.
    qsizetype blockComment(qsizetype i) const
    {
        int depth = 0;
        qsizetype j = i;
        while (j + 1 < m_sql.size()) {
            if (startsWith(j, "/*") && (depth == 0 || m_backend == SqlBackend::Postgresql)) {
                ++depth;
                j += 2;
            } else if (startsWith(j, "*/")) {
                j += 2;
                if (--depth == 0)
                    return j;
            } else {
                ++j;
            }
        }
        return unclosed;
    }

    // PostgreSQL's E'...' from its quote: a backslash takes the character after
    // it into the literal, a quote too.
    qsizetype escapeString(qsizetype quote) const
    {
        for (qsizetype j = quote + 1; j < m_sql.size(); ++j) {
            if (m_sql.at(j) == QLatin1Char('\\')) {
                ++j;
            } else if (m_sql.at(j) == QLatin1Char('\'')) {
                if (j + 1 < m_sql.size() && m_sql.at(j + 1) == QLatin1Char('\''))
                    ++j;
                else
                    return j + 1;
            }
        }
        return unclosed;
    }

    // PostgreSQL's dollar quotes, "$$...$$" or "$tag$...$tag$": nothing inside is
    // SQL, quotes and backslashes included. The end of the literal (unclosed when
    // it is not closed), or i + 1 for a "$" that opens none ("$1").
    qsizetype dollarQuoted(qsizetype i) const
    {
        qsizetype j = i + 1;
        if (j < m_sql.size() && isNameStart(m_sql.at(j)))
            j = skipWhile(j, [](QChar x) { return x.isLetterOrNumber() || x == QLatin1Char('_'); });
        if (j >= m_sql.size() || m_sql.at(j) != QLatin1Char('$'))
            return i + 1;
        const QStringView delimiter = QStringView(m_sql).mid(i, j + 1 - i);
        const qsizetype close = m_sql.indexOf(delimiter, j + 1);
        return close < 0 ? unclosed : close + delimiter.size();
    }

    qsizetype number(qsizetype i) const
    {
        const auto digit = [](QChar x) { return x.isDigit(); };
        qsizetype j = skipWhile(i, digit);
        if (j + 1 < m_sql.size() && m_sql.at(j) == QLatin1Char('.') && m_sql.at(j + 1).isDigit())
            j = skipWhile(j + 1, digit);
        return j;
    }

    // "(", blanks, "+", blanks, ")": the end of the mark, or i + 1 for a plain "(".
    qsizetype mark(qsizetype i) const
    {
        const auto space = [](QChar x) { return x.isSpace(); };
        qsizetype j = skipWhile(i + 1, space);
        if (j >= m_sql.size() || m_sql.at(j) != QLatin1Char('+'))
            return i + 1;
        j = skipWhile(j + 1, space);
        if (j >= m_sql.size() || m_sql.at(j) != QLatin1Char(')'))
            return i + 1;
        return j + 1;
    }

    static constexpr qsizetype unclosed = -1;

    const QString &m_sql;
    const SqlBackend m_backend;
};

} // namespace

bool SqlToken::isKeyword(const char *keyword) const
{
    return kind == Word && !qualified &&
           text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

QString SqlToken::nameKey() const
{
    if (kind != QuotedName)
        return text.toUpper();
    const QString quote = text.left(1);
    QString name = text.mid(1, text.size() - 2);
    return quote == QLatin1String("[") ? name : name.replace(quote + quote, quote);
}

std::vector<SqlToken> tokenizeSql(const QString &sql, SqlBackend backend)
{
    std::vector<SqlToken> tokens;
    const Scanner scanner(sql, backend);
    bool afterDot = false;
    for (qsizetype i = 0, end = 0; i < sql.size(); i = end) {
        SqlToken token = scanner.scan(i, end);
        token.qualified = afterDot && token.kind == SqlToken::Word;
        if (!token.isSpace())
            afterDot = token.kind == SqlToken::Dot;
        tokens.push_back(std::move(token));
    }
    return tokens;
}

namespace {

// What a group knows of itself once its ")" is read: see SqlNode.
void closeGroup(SqlNode &group)
{
    for (const SqlNode &child : group.children) {
        if (child.token.isSpace())
            continue;
        group.subquery =
            child.token.isKeyword("SELECT") || child.token.isKeyword("WITH") || child.isSubquery();
        break;
    }
    for (const SqlNode &child : group.children) {
        group.marks += child.token.kind == SqlToken::Mark;
        group.ors += child.token.isKeyword("OR");
        if (child.isGroup() && !child.isSubquery()) {
            group.marks += child.marks;
            group.ors += child.ors;
        }
    }
}

} // namespace

Nesting nestSql(const std::vector<SqlToken> &tokens, std::vector<SqlNode> &nodes)
{
    // The groups still open, innermost last; the statement itself at the bottom.
    std::vector<std::vector<SqlNode>> open(1);
    std::vector<SqlToken> openers;
    for (const SqlToken &token : tokens) {
        if (token.kind == SqlToken::Open) {
            if (openers.size() == maxSqlNesting)
                return Nesting::TooDeep;
            openers.push_back(token);
            open.emplace_back();
        } else if (token.kind == SqlToken::Close) {
            if (openers.empty())
                return Nesting::Unpaired;
            SqlNode group{openers.back(), std::move(open.back())};
            closeGroup(group);
            openers.pop_back();
            open.pop_back();
            open.back().push_back(std::move(group));
        } else {
            open.back().push_back({token, {}});
        }
    }
    if (!openers.empty())
        return Nesting::Unpaired;
    nodes = std::move(open.front());
    return Nesting::Nested;
}
