#include "db/DataModule.h"

#include "db/Connection.h"

void TDM::closeConnection(const QString &alias)
{
    for (Query *query : {&Q1, &Q2, &Q3, &Q4, &Qregister})
        query->setDatabaseName(QString());
    DataSource1.clear();
    Connection::close(alias);
}
