#include "BatchProgram.h"
#include "FreshState.h"
#include "SmallBackOffice.h"
#include "TestDatabase.h"

#include "batch/BatchSession.h"

#include <QDir>
#include <QSettings>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

// A month-end run whose alias asks for TLS that the server cannot give as asked:
// the run ends at the login with the client library's reason, and the back office
// keeps every booking unstamped. The back office lies on the test server that
// speaks TLS only, so that a run which went on without the check would reach it.
class tst_BatchTls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { m_state.emplace(); }
    void cleanup() { m_state.reset(); }
    void refusedTlsStampsNothing_data();
    void refusedTlsStampsNothing();

private:
    std::optional<FreshState> m_state;
    int m_plainPort = 0;
};

void tst_BatchTls::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("PRENOSGK_TEST_PGTLSPORT"),
             "no PostgreSQL test server with TLS: run the tests through ./test.sh");
    // Every test database of this program on the TLS server, under the name its
    // certificate carries (the test's own connections ask for TLS, unchecked).
    m_plainPort = qEnvironmentVariableIntValue("PRENOSGK_TEST_PGPORT");
    qputenv("PRENOSGK_TEST_PGHOST", "localhost");
    qputenv("PRENOSGK_TEST_PGPORT", qgetenv("PRENOSGK_TEST_PGTLSPORT"));
}

void tst_BatchTls::refusedTlsStampsNothing_data()
{
    QTest::addColumn<QVariantMap>("tls");
    QTest::addColumn<QString>("reason"); // empty: the run goes through
    const QString authority = qEnvironmentVariable("PRENOSGK_TEST_PGTLSCA");
    const QVariantMap verified{{u"sslmode"_s, u"verify-full"_s}, {u"sslrootcert"_s, authority}};
    QTest::newRow("verify-full, its own authority") << verified << QString();
    QVariantMap other = verified;
    other[u"sslrootcert"_s] = qEnvironmentVariable("PRENOSGK_TEST_PGTLSOTHERCA");
    QTest::newRow("verify-full, another authority") << other << u"certificate verify failed"_s;
    QVariantMap address = verified;
    address[u"host"_s] = u"127.0.0.1"_s; // not the name in the certificate
    QTest::newRow("verify-full, another host name") << address << u"does not match host name"_s;
    // The plain server: a run that went on without TLS would find no such database
    // there, and say so instead.
    QTest::newRow("require, a server without TLS") << QVariantMap{{u"sslmode"_s, u"require"_s},
                                                                  {u"host"_s, u"127.0.0.1"_s},
                                                                  {u"port"_s, m_plainPort}}
                                                   << u"server does not support SSL"_s;
}

void tst_BatchTls::refusedTlsStampsNothing()
{
    QFETCH(QVariantMap, tls);
    QFETCH(QString, reason);
    TestDatabase db(u"postgresql"_s);
    addSmallBackOffice(db);
    const QString before = db.contents();
    {
        QSettings aliases(db.home() + u"aliases.ini"_s, QSettings::IniFormat);
        aliases.beginGroup(db.alias());
        for (auto key = tls.cbegin(); key != tls.cend(); ++key)
            aliases.setValue(key.key(), key.value());
    }

    const QStringList login = db.loginArguments();
    const BatchProgram run = BatchProgram::run(
        login.mid(0, 2) + QStringList{u"--transfer"_s, u"--from"_s, u"2019-01-01"_s, u"--to"_s,
                                      u"2019-01-31"_s, u"--activity"_s, u"0"_s},
        m_state->work(), login.at(2));

    if (reason.isEmpty()) {
        // Without delivery settings the file stays local, its bookings stamped.
        QCOMPARE(run.exitCode, int(BatchStatus::NotDelivered));
        QCOMPARE(bookingStamps(db), u"1:1 2:1 3:1 4:- 5:- 6:- 9:-"_s);
        return;
    }
    QCOMPARE(run.exitCode, int(BatchStatus::Failed));
    QCOMPARE(run.errorLines.size(), 2);
    QCOMPARE(run.errorLines.at(0), u"Prijava v bazo z aliasom LB ni uspela!"_s);
    QVERIFY2(run.errorLines.at(1).contains(reason, Qt::CaseInsensitive),
             qPrintable(run.errorLines.at(1)));
    QCOMPARE(db.contents(), before);
    QVERIFY(QDir(m_state->work()).isEmpty());
}

QTEST_GUILESS_MAIN(tst_BatchTls)
#include "tst_batchtls.moc"
