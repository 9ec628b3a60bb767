#include "TestDatabase.h"

#include "app/AppError.h"
#include "db/Connection.h"
#include "db/Query.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Opening the program's connection by alias, and the ways it fails.
class tst_Connection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aliasWithoutSectionIsSqliteFileOfThatName();
    void missingSqliteFileIsAFailureAndCreatesNothing();
    void failuresCarryTheDriversText_data();
    void failuresCarryTheDriversText();
    void odbcThroughPostgresqlDriver();

private:
    void writeAlias(const QString &alias, const QVariantMap &keys);

    QTemporaryDir *m_home = nullptr;
};

void tst_Connection::init()
{
    m_home = new QTemporaryDir;
    qputenv("PRENOSGK_HOME", m_home->path().toUtf8());
}

void tst_Connection::cleanup()
{
    Connection::close(QStringLiteral("LB"));
    qunsetenv("PRENOSGK_HOME");
    delete m_home;
}

void tst_Connection::writeAlias(const QString &alias, const QVariantMap &keys)
{
    QSettings aliases(m_home->filePath(QStringLiteral("aliases.ini")), QSettings::IniFormat);
    aliases.beginGroup(alias);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        aliases.setValue(it.key(), it.value());
}

void tst_Connection::aliasWithoutSectionIsSqliteFileOfThatName()
{
    QFile file(m_home->filePath(QStringLiteral("LB.sqlite")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    Connection::open(QStringLiteral("LB"), QStringLiteral("morvantile"), QStringLiteral("x"));
    QVERIFY(Connection::isOpen(QStringLiteral("lb"))); // queries name it without regard to case
    QCOMPARE(Connection::dialect(QStringLiteral("LB")), Dialect::Ansi);
    QCOMPARE(Connection::database(QStringLiteral("LB")).databaseName(), file.fileName());
}

void tst_Connection::missingSqliteFileIsAFailureAndCreatesNothing()
{
    writeAlias(QStringLiteral("LB"), {{QStringLiteral("driver"), QStringLiteral("sqlite")},
                                      {QStringLiteral("database"), QStringLiteral("nowhere.db")}});
    try {
        Connection::open(QStringLiteral("LB"), QString(), QString());
        QFAIL("a missing database file must not open");
    } catch (const AppError &error) {
        QVERIFY2(error.text().contains(QStringLiteral("nowhere.db")), qPrintable(error.text()));
    }
    QVERIFY(!QFile::exists(m_home->filePath(QStringLiteral("nowhere.db"))));
    QVERIFY(!Connection::isOpen(QStringLiteral("LB")));
}

void tst_Connection::failuresCarryTheDriversText_data()
{
    QTest::addColumn<QVariantMap>("alias");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("text");
    const TestDatabase::Server server = TestDatabase::postgresServer();
    const QVariantMap postgres{{QStringLiteral("driver"), QStringLiteral("postgresql")},
                               {QStringLiteral("database"), QStringLiteral("postgres")},
                               {QStringLiteral("host"), server.host},
                               {QStringLiteral("port"), server.port}};
    QTest::newRow("wrong password")
        << postgres << QStringLiteral("wrong") << QStringLiteral("password authentication failed");
    QVariantMap closedPort = postgres;
    closedPort[QStringLiteral("port")] = 1; // nothing listens there
    QTest::newRow("unreachable server")
        << closedPort << server.password << QStringLiteral("connect");
    QTest::newRow("unknown driver")
        << QVariantMap{{QStringLiteral("driver"), QStringLiteral("oracle")}} << QString()
        << QStringLiteral("unknown driver \"oracle\"");
    QTest::newRow("unknown dialect")
        << QVariantMap{{QStringLiteral("dialect"), QStringLiteral("sybase")}} << QString()
        << QStringLiteral("unknown dialect \"sybase\"");
}

void tst_Connection::failuresCarryTheDriversText()
{
    QFETCH(QVariantMap, alias);
    QFETCH(QString, password);
    QFETCH(QString, text);
    QVERIFY2(!TestDatabase::postgresServer().host.isEmpty(),
             "no PostgreSQL test server: run the tests through ./test.sh");
    writeAlias(QStringLiteral("LB"), alias);
    try {
        Connection::open(QStringLiteral("LB"), TestDatabase::postgresServer().user, password);
        QFAIL("the connection must fail");
    } catch (const AppError &error) {
        QVERIFY2(error.text().contains(text, Qt::CaseInsensitive), qPrintable(error.text()));
    }
    QVERIFY(!Connection::isOpen(QStringLiteral("LB")));
}

// The bank's own server is reached through ODBC; PostgreSQL's ODBC driver stands in for it.
void tst_Connection::odbcThroughPostgresqlDriver()
{
    TestDatabase db(QStringLiteral("postgresql"), QStringLiteral("PG"));
    db.insert(QStringLiteral("KNJIZBE"), {{QStringLiteral("CTRL"), 1},
                                          {QStringLiteral("DATUMV"), QDate(2019, 1, 5)},
                                          {QStringLiteral("IDMASTER"), 9}});
    const QString database = Connection::database(QStringLiteral("PG")).databaseName();
    const TestDatabase::Server server = TestDatabase::postgresServer();
    QSettings aliases(db.home() + QStringLiteral("aliases.ini"), QSettings::IniFormat);
    aliases.beginGroup(QStringLiteral("LB"));
    aliases.setValue(QStringLiteral("driver"), QStringLiteral("odbc"));
    aliases.setValue(QStringLiteral("database"),
                     QStringLiteral("Driver={PostgreSQL Unicode};Database=%1").arg(database));
    aliases.setValue(QStringLiteral("host"), server.host);
    aliases.setValue(QStringLiteral("port"), server.port);
    aliases.setValue(QStringLiteral("dialect"), QStringLiteral("ansi"));
    aliases.endGroup();
    aliases.sync();

    Connection::open(QStringLiteral("LB"), server.user, server.password);
    Query q(QStringLiteral("Q1"));
    q.setDatabaseName(QStringLiteral("LB"));
    q.addSql(QStringLiteral("SELECT K.CTRL, D.SFDJV FROM KNJIZBE K, DOG D WHERE K.DATUMV>=:DATUM1 "
                            "AND K.DATUMV<=:DATUM2 AND K.IDMASTER=D.IDDOG (+) "
                            "AND K.CTRL IN (SELECT CTRL FROM KNJIZBE WHERE DATUMV>=:DATUM1)"));
    q.setDate(QStringLiteral("DATUM1"), QDate(2019, 1, 1));
    q.setDate(QStringLiteral("DATUM2"), QDate(2019, 1, 31));
    q.open();
    QCOMPARE(q.asInteger(QStringLiteral("CTRL")), 1);
    QVERIFY(q.isNull(QStringLiteral("SFDJV")));
    q.next();
    QVERIFY(q.eof());

    try {
        Connection::open(QStringLiteral("LB"), server.user, QStringLiteral("wrong"));
        QFAIL("a wrong password must fail");
    } catch (const AppError &error) {
        QVERIFY2(error.text().contains(QStringLiteral("password"), Qt::CaseInsensitive),
                 qPrintable(error.text()));
    }
}

QTEST_GUILESS_MAIN(tst_Connection)
#include "tst_connection.moc"
