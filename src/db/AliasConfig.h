#pragma once

#include "db/Dialect.h"

#include <QList>
#include <QString>

#include <utility>

// Where an alias leads: one section of "aliases.ini" in the program's directory,
// read as IniFile reads it.
//
//   [LB]
//   driver=postgresql        ; sqlite (default), postgresql or odbc
//   database=backoffice      ; SQLite file (relative to the program's directory),
//                            ; PostgreSQL database, or ODBC data source / connection string
//   host=db.example          ; server of PostgreSQL
//   port=5432
//   dialect=ansi             ; oracle or ansi; default ansi for sqlite and postgresql,
//                            ; oracle for odbc
//   sslmode=verify-full      ; PostgreSQL's own TLS settings, handed to its client
//   sslrootcert=/etc/...     ; library as written: sslmode, sslrootcert, sslcert,
//                            ; sslkey. An ODBC data source keeps its driver's own.
//
// An alias without a section is the SQLite file ALIAS.sqlite in the program's
// directory. A section names its database; an aliases.ini that is there but cannot
// be read leads nowhere.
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
    // The PostgreSQL TLS keys the section names, with their values, in a fixed order.
    QList<std::pair<QString, QString>> tls;

    // Reads the alias's section; throws AppError, naming the file and the reason, for
    // an aliases.ini that cannot be read and for a section that names no database,
    // an unknown driver or dialect, a port out of range, a TLS key for another
    // driver than postgresql or a value IniFile refuses.
    static AliasConfig forAlias(const QString &alias);

    // The Qt SQL driver name ("QSQLITE", "QPSQL", "QODBC").
    QString qtDriver() const;
};
