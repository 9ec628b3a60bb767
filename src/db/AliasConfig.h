#pragma once

#include "db/Dialect.h"

#include <QString>

// Where an alias leads: one section of "aliases.ini" in the program's directory.
//
//   [LB]
//   driver=postgresql        ; sqlite (default), postgresql or odbc
//   database=backoffice      ; SQLite file (relative to the program's directory),
//                            ; PostgreSQL database, or ODBC data source / connection string
//   host=db.example          ; server of PostgreSQL
//   port=5432
//   dialect=ansi             ; oracle or ansi; default ansi for sqlite and postgresql, oracle for
//   odbc
//
// An alias without a section is the SQLite file ALIAS.sqlite in the program's directory.
struct AliasConfig
{
    enum class Driver
    {
        Sqlite,
        Postgresql,
        Odbc
    };

    Driver driver = Driver::Sqlite;
    QString database;
    QString host;
    int port = 0;
    Dialect dialect = Dialect::Ansi;

    // Reads the alias's section; throws AppError for a section that names an unknown
    // driver or dialect.
    static AliasConfig forAlias(const QString &alias);

    // The Qt SQL driver name ("QSQLITE", "QPSQL", "QODBC").
    QString qtDriver() const;
};
