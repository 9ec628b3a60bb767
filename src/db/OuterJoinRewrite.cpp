#include "db/OuterJoinRewrite.h"

// Placeholder until the rewrite lands: statements pass unchanged.
QString rewriteOuterJoins(const QString &oracleSql)
{
    return oracleSql;
}
