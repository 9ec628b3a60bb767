#pragma once

#include <QSqlDatabase>
#include <QString>

struct ToolOptions;

// The database a command writes, opened with empty back-office tables. A SQLite
// target is a new file built beside the named one, which takes its place only
// when the command has succeeded; a PostgreSQL target is an existing database.
class ToolTarget
{
public:
    // Opens the target and creates the tables. Throws AppError when it cannot, or
    // when it would replace data without --force.
    explicit ToolTarget(const ToolOptions &options);
    // Without finish(), a SQLite file being built is removed.
    ~ToolTarget();
    ToolTarget(const ToolTarget &) = delete;
    ToolTarget &operator=(const ToolTarget &) = delete;

    QSqlDatabase database() const;
    // Closes the database; a SQLite file takes its place. Throws AppError when it cannot.
    void finish();
    // Where the data went, for the summary line.
    QString description() const;

private:
    void openSqlite(bool force);
    void openPostgres(const QString &settings, bool force);
    void close();
    void discard();

    QString m_sqliteFile;
    QString m_buildFile;
    QString m_postgresDatabase;
    bool m_finished = false;
};
