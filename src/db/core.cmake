list(APPEND CORE_SOURCES
    db/AliasConfig.cpp db/AliasConfig.h
    db/Connection.cpp db/Connection.h
    db/DbError.h
    db/InLists.h
    db/Dialect.h
    db/OuterJoinRewrite.cpp db/OuterJoinRewrite.h
    db/Query.cpp db/Query.h
    db/SqliteCursor.cpp db/SqliteCursor.h
    db/SqlTokenizer.cpp db/SqlTokenizer.h
)
