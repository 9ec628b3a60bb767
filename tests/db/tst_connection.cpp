#include "FreshState.h"
#include "TestDatabase.h"

#include "base/AppError.h"
#include "db/Connection.h"
#include "db/Query.h"

#include <QFile>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <optional>
#include <thread>

// Opening the program's connection by alias, and the ways it fails.
class tst_Connection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aliasWithoutSectionIsSqliteFileOfThatName();
    void missingSqliteFileIsAFailureAndCreatesNothing();
    void failuresCarryTheDriversText_data();
    void failuresCarryTheDriversText();
    void verifiedTlsReachesTheServer();
    void odbcThroughPostgresqlDriver();
    void odbcLoginReachesTheDriverWhole_data();
    void odbcLoginReachesTheDriverWhole();
    void odbcUserNameIsOneValue();
    void workerThreadRunsOnASessionOfItsOwn_data();
    void workerThreadRunsOnASessionOfItsOwn();

private:
    void writeAlias(const QString &alias, const QVariantMap &keys);
    static void writeOdbcAlias(const TestDatabase &db);
    static void writeOdbcDataSourceAlias(const TestDatabase &db);

    QTemporaryDir m_odbcIni;
    std::optional<FreshState> m_state;
};

void tst_Connection::init()
{
    m_state.emplace();
}

void tst_Connection::cleanup()
{
    Connection::close(QStringLiteral("LB"));
    m_state.reset();
}

void tst_Connection::writeAlias(const QString &alias, const QVariantMap &keys)
{
    QSettings aliases(m_state->homeFile(QStringLiteral("aliases.ini")), QSettings::IniFormat);
    aliases.beginGroup(alias);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        aliases.setValue(it.key(), it.value());
}

void tst_Connection::aliasWithoutSectionIsSqliteFileOfThatName()
{
    QFile file(m_state->homeFile(QStringLiteral("LB.sqlite")));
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
    QVERIFY(!QFile::exists(m_state->homeFile(QStringLiteral("nowhere.db"))));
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
    // The TLS server turns away a client that would not speak TLS; the check of
    // its certificate comes before the login, so a wrong password is never seen.
    QVariantMap tls = postgres;
    tls[QStringLiteral("host")] = QStringLiteral("localhost"); // the name its certificate carries
    tls[QStringLiteral("port")] = qEnvironmentVariableIntValue("PRENOSGK_TEST_PGTLSPORT");
    tls[QStringLiteral("sslmode")] = QStringLiteral("verify-full");
    tls[QStringLiteral("sslrootcert")] = qEnvironmentVariable("PRENOSGK_TEST_PGTLSOTHERCA");
    QTest::newRow("tls: certificate of another authority")
        << tls << QStringLiteral("wrong") << QStringLiteral("certificate verify failed");
    tls[QStringLiteral("sslrootcert")] = qEnvironmentVariable("PRENOSGK_TEST_PGTLSCA");
    tls[QStringLiteral("host")] = server.host; // 127.0.0.1, not in the certificate
    QTest::newRow("tls: certificate for another host name")
        << tls << QStringLiteral("wrong") << QStringLiteral("does not match host name");
    QVariantMap required = postgres;
    required[QStringLiteral("sslmode")] = QStringLiteral("require");
    QTest::newRow("tls: required of a server without it")
        << required << server.password << QStringLiteral("server does not support SSL");
    QTest::newRow("tls: key of another driver")
        << QVariantMap{{QStringLiteral("driver"), QStringLiteral("odbc")},
                       {QStringLiteral("database"), QStringLiteral("lb")},
                       {QStringLiteral("sslmode"), QStringLiteral("verify-full")}}
        << QString() << QStringLiteral("velja le za gonilnik postgresql");
    QTest::newRow("unknown driver")
        << QVariantMap{{QStringLiteral("driver"), QStringLiteral("oracle")},
                       {QStringLiteral("database"), QStringLiteral("lb")}}
        << QString() << QStringLiteral("gonilnika \"oracle\" ne poznam");
    QTest::newRow("unknown dialect")
        << QVariantMap{{QStringLiteral("dialect"), QStringLiteral("sybase")},
                       {QStringLiteral("database"), QStringLiteral("lb")}}
        << QString() << QStringLiteral("narečja \"sybase\" ne poznam");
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

// verify-full with the authority that signed the server's certificate: the session
// runs over TLS. The authority's file lies under a name with a blank and a quote,
// which must reach the client library as written.
void tst_Connection::verifiedTlsReachesTheServer()
{
    const TestDatabase::Server server = TestDatabase::postgresServer();
    QVERIFY2(qEnvironmentVariableIsSet("PRENOSGK_TEST_PGTLSCA"),
             "no PostgreSQL test server with TLS: run the tests through ./test.sh");
    const QString authority = m_state->homeFile(QStringLiteral("bank's ca.crt"));
    QVERIFY(QFile::copy(qEnvironmentVariable("PRENOSGK_TEST_PGTLSCA"), authority));
    writeAlias(QStringLiteral("LB"),
               {{QStringLiteral("driver"), QStringLiteral("postgresql")},
                {QStringLiteral("database"), QStringLiteral("postgres")},
                {QStringLiteral("host"), QStringLiteral("localhost")},
                {QStringLiteral("port"), qEnvironmentVariableIntValue("PRENOSGK_TEST_PGTLSPORT")},
                {QStringLiteral("sslmode"), QStringLiteral("verify-full")},
                {QStringLiteral("sslrootcert"), authority}});
    Connection::open(QStringLiteral("LB"), server.user, server.password);
    QSqlQuery query(Connection::database(QStringLiteral("LB")));
    QVERIFY(query.exec(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")));
    QVERIFY(query.next());
    QVERIFY(query.value(0).toBool());
}

// Alias LB: the test database of alias PG through PostgreSQL's ODBC driver.
void tst_Connection::writeOdbcAlias(const TestDatabase &db)
{
    db.addAlias(QStringLiteral("LB"), true);
}

// The bank's own server is reached through ODBC; PostgreSQL's ODBC driver stands in for it.
void tst_Connection::odbcThroughPostgresqlDriver()
{
    TestDatabase db(QStringLiteral("postgresql"), QStringLiteral("PG"));
    db.insert(QStringLiteral("KNJIZBE"), {{QStringLiteral("CTRL"), 1},
                                          {QStringLiteral("DATUMV"), QDate(2019, 1, 5)},
                                          {QStringLiteral("IDMASTER"), 9}});
    writeOdbcAlias(db);
    const TestDatabase::Server server = TestDatabase::postgresServer();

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

// The ODBC data source BANKA: the test server's database "postgres", in an
// odbc.ini of this test program's own (the driver manager reads where that is
// once a process).
void tst_Connection::initTestCase()
{
    QVERIFY(m_odbcIni.isValid());
    const TestDatabase::Server server = TestDatabase::postgresServer();
    QFile file(m_odbcIni.filePath(QStringLiteral("odbc.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[BANKA]\nDriver=PostgreSQL Unicode\nServername=%1\nPort=%2\n"
                              "Database=postgres\n")
                   .arg(server.host)
                   .arg(server.port)
                   .toUtf8());
    qputenv("ODBCINI", file.fileName().toUtf8());
}

// Alias LB: the ODBC data source BANKA by its name.
void tst_Connection::writeOdbcDataSourceAlias(const TestDatabase &db)
{
    QSettings aliases(db.home() + QStringLiteral("aliases.ini"), QSettings::IniFormat);
    aliases.beginGroup(QStringLiteral("LB"));
    aliases.setValue(QStringLiteral("driver"), QStringLiteral("odbc"));
    aliases.setValue(QStringLiteral("database"), QStringLiteral("BANKA"));
    aliases.setValue(QStringLiteral("dialect"), QStringLiteral("ansi"));
}

namespace {

// A login role of the PostgreSQL test server for one test: its name begins with
// a prefix of its own and ends with the given text. Dropped with the program's
// connection closed.
class TemporaryRole
{
public:
    TemporaryRole(const TestDatabase &db, const QString &nameEnd, const QString &password)
        : m_db(db), m_name(QStringLiteral("odbc_") +
                           QUuid::createUuid().toString(QUuid::Id128).left(8) + nameEnd)
    {
        m_db.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'")
                      .arg(quotedName(),
                           QString(password).replace(QLatin1Char('\''), QLatin1String("''"))));
    }
    ~TemporaryRole()
    {
        Connection::close(QStringLiteral("LB"));
        m_db.exec(QStringLiteral("DROP ROLE ") + quotedName());
    }
    TemporaryRole(const TemporaryRole &) = delete;
    TemporaryRole &operator=(const TemporaryRole &) = delete;

    const QString &name() const { return m_name; }

private:
    QString quotedName() const
    {
        return QLatin1Char('"') + QString(m_name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
               QLatin1Char('"');
    }

    const TestDatabase &m_db;
    QString m_name;
};

QString currentUser(const QString &alias)
{
    QSqlQuery query(Connection::database(alias));
    return query.exec(QStringLiteral("SELECT CURRENT_USER")) && query.next()
               ? query.value(0).toString()
               : query.lastError().text();
}

} // namespace

void tst_Connection::odbcLoginReachesTheDriverWhole_data()
{
    QTest::addColumn<bool>("dataSourceName");
    QTest::addColumn<QString>("userEnd");
    QTest::addColumn<QString>("password");

    const QStringList passwords{
        QStringLiteral("semi;colon"),
        QStringLiteral("}{x}}{"),
        QStringLiteral(";Server=127.0.0.2;Port=1"), // an attribute of its own
        QStringLiteral("a+b%41"),                   // URL escapes, to a driver without braces
        QStringLiteral("Server=x;"),                // Qt would not put "DSN=" before it
    };
    for (const bool dataSourceName : {false, true})
        for (const QString &password : passwords)
            QTest::addRow("%s: %s", dataSourceName ? "data source name" : "connection string",
                          qPrintable(password))
                << dataSourceName << QString() << password;
    QTest::newRow("user name with braces inside")
        << false << QStringLiteral("_a{b}}c") << QStringLiteral("plain");
}

// A user and password with the characters of the connection string's own syntax
// log in as that user, both with a connection string and with a data source name.
void tst_Connection::odbcLoginReachesTheDriverWhole()
{
    QFETCH(bool, dataSourceName);
    QFETCH(QString, userEnd);
    QFETCH(QString, password);
    TestDatabase db(QStringLiteral("postgresql"), QStringLiteral("PG"));
    if (dataSourceName)
        writeOdbcDataSourceAlias(db);
    else
        writeOdbcAlias(db);
    const TemporaryRole role(db, userEnd, password);

    try {
        Connection::open(QStringLiteral("LB"), role.name(), password);
    } catch (const AppError &error) {
        QFAIL(qPrintable(error.text()));
    }
    QCOMPARE(currentUser(QStringLiteral("LB")), role.name());
    QVERIFY_THROWS_EXCEPTION(
        AppError, Connection::open(QStringLiteral("LB"), role.name(), password + QLatin1Char('x')));
}

// What follows a ";" in a user name is part of the name: it never opens the
// session with an attribute of its own (here, another database).
void tst_Connection::odbcUserNameIsOneValue()
{
    TestDatabase db(QStringLiteral("postgresql"), QStringLiteral("PG"));
    writeOdbcAlias(db);
    const TemporaryRole role(db, QString(), QStringLiteral("secret"));
    const QString user = role.name() + QStringLiteral(";Database=postgres");
    try {
        Connection::open(QStringLiteral("LB"), user, QStringLiteral("secret"));
        QFAIL(qPrintable(QStringLiteral("logged in as ") + currentUser(QStringLiteral("LB"))));
    } catch (const AppError &error) {
        // The server was asked for the whole name.
        QVERIFY2(error.text().contains(user), qPrintable(error.text()));
    }
}

void tst_Connection::workerThreadRunsOnASessionOfItsOwn_data()
{
    QTest::addColumn<QString>("driver");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
    QTest::newRow("odbc") << QStringLiteral("odbc");
}

// A worker thread's statements of the alias run on a second session of the same
// database, which ends with the worker; the thread that opened the connection keeps it.
void tst_Connection::workerThreadRunsOnASessionOfItsOwn()
{
    QFETCH(QString, driver);
    TestDatabase db(QStringLiteral("postgresql"), QStringLiteral("PG"));
    QString alias = QStringLiteral("PG");
    if (driver == QLatin1String("odbc")) {
        writeOdbcAlias(db);
        const TestDatabase::Server server = TestDatabase::postgresServer();
        alias = QStringLiteral("LB");
        Connection::open(alias, server.user, server.password);
    }
    const QString backend = QStringLiteral("SELECT pg_backend_pid() AS PID");
    const auto sessionOf = [&](Query &q) {
        q.setStatement(alias, backend);
        q.open();
        return q.asInteger(QStringLiteral("PID"));
    };
    Query mine(QStringLiteral("Q1"));
    const qint64 main = sessionOf(mine);

    qint64 worker = 0;
    QString failure;
    std::thread thread([&] {
        try {
            Connection::ThreadSession own(alias);
            Query q(QStringLiteral("Q2"));
            worker = sessionOf(q);
            q.setStatement(alias,
                           QStringLiteral("INSERT INTO VLT (SFVLT, ST) VALUES ('EUR', '978')"));
            q.exec();
        } catch (const AppError &error) {
            failure = error.text();
        }
    });
    thread.join();

    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(worker != 0 && worker != main);
    QCOMPARE(sessionOf(mine), main);
    QCOMPARE(db.scalar(QStringLiteral("SELECT ST FROM VLT WHERE SFVLT='EUR'")).toInt(), 978);
    // The server lets its end of a closed session go a moment later.
    QTRY_COMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid=") +
                           QString::number(worker))
                     .toInt(),
                 0);
}

QTEST_GUILESS_MAIN(tst_Connection)
#include "tst_connection.moc"
