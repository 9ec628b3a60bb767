#include "Files.h"
#include "SmallBackOffice.h"
#include "TestDatabase.h"

#include "batch/BatchSession.h"
#include "db/Connection.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// Several workstations start a transfer on one database at the same moment: real
// processes of the built program, each in a working directory of its own. However
// their runs interleave, no two files carry one number, each number in a file has
// its registry row and journal row, the bookings stamped n are exactly those file
// n carries, and a run that was refused wrote and stamped nothing and said why.
class tst_ConcurrentRuns : public QObject
{
    Q_OBJECT

private slots:
    void eachNumberOnceWhateverTheOrder_data();
    void eachNumberOnceWhateverTheOrder();
};

namespace {

// Who runs is named where the holder could say so (tst_runlock); its start and end
// leave a moment when it cannot.
const QString refusal = u"Prenos ni mogoč, ker v isti bazi že poteka drug prenos"_s;

// Enough bookings of each activity that runs started together overlap.
void addManyBookings(const TestDatabase &db)
{
    db.exec(u"WITH RECURSIVE N(I) AS (SELECT 100 UNION ALL SELECT I + 1 FROM N WHERE I < 6099) "
            "INSERT INTO KNJIZBE (CTRL, DATUMV, DATUMK, DATUMZ, DEJAVNOST, KONTO, STRAN, VALUTA, "
            "PARTNER, BZNESEK, DZNESEK, BZNESEKSIT, DZNESEKSIT, TEKST, OE, VP) "
            "SELECT I, '2019-01-20', '2019-01-20', '2019-01-20', "
            "CASE I % 3 WHEN 0 THEN 'L' WHEN 1 THEN 'N' ELSE 'C' END, 1, 'B', 'EUR', 7, I, 0, I, "
            "0, 'k' || I, 1, 'VP1' FROM N"_s);
}

struct Run
{
    int activity = 0;
    std::unique_ptr<QTemporaryDir> work;
    std::unique_ptr<QProcess> process;
    QString errors;
};

// The transfer number the lines of a file carry (field STEVTEM); 0 without lines.
QSet<int> numbersIn(const QByteArray &file)
{
    QSet<int> numbers;
    const QList<QByteArray> lines = file.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (const QList<QByteArray> fields = lines.at(i).split(';'); fields.size() > 11)
            numbers << fields.at(11).mid(1, fields.at(11).size() - 2).toInt();
    return numbers;
}

// A file's lines without their transfer number: what a repeat of it writes again.
QList<QByteArray> withoutNumber(const QByteArray &file)
{
    QList<QByteArray> lines = file.split('\n');
    for (QByteArray &line : lines) {
        QList<QByteArray> fields = line.split(';');
        if (fields.size() > 11)
            fields[11] = "|n|";
        line = fields.join(';');
    }
    return lines;
}

QString fileOf(int activity)
{
    return activity == 0 ? u"GLKNJIGA401.TXT"_s : u"KOMISIJA400.TXT"_s;
}

int count(const TestDatabase &db, const QString &sql)
{
    return db.scalar(sql).toInt();
}

} // namespace

void tst_ConcurrentRuns::eachNumberOnceWhateverTheOrder_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QList<int>>("activities");
    for (const QString &backend : TestDatabase::backends()) {
        const QByteArray b = backend.toLatin1();
        QTest::addRow("%s: two, same activity", b.data()) << backend << QList<int>{0, 0};
        QTest::addRow("%s: three, same activity", b.data()) << backend << QList<int>{2, 2, 2};
        QTest::addRow("%s: two, different activities", b.data()) << backend << QList<int>{0, 2};
        QTest::addRow("%s: three, different activities", b.data())
            << backend << QList<int>{0, 1, 2};
    }
}

void tst_ConcurrentRuns::eachNumberOnceWhateverTheOrder()
{
    QFETCH(QString, backend);
    QFETCH(QList<int>, activities);
    TestDatabase db(backend);
    addSmallBackOffice(db);
    addManyBookings(db);

    std::vector<Run> runs(size_t(activities.size()));
    for (size_t i = 0; i < runs.size(); ++i) {
        Run &run = runs[i];
        run.activity = activities.at(qsizetype(i));
        run.work = std::make_unique<QTemporaryDir>();
        run.process = std::make_unique<QProcess>();
        run.process->setProgram(QStringLiteral(PRENOSGK_EXECUTABLE));
        run.process->setArguments(db.loginArguments() +
                                  QStringList{u"--transfer"_s, u"--from"_s, u"2019-01-01"_s,
                                              u"--to"_s, u"2019-01-31"_s, u"--activity"_s,
                                              QString::number(run.activity)});
        run.process->setWorkingDirectory(run.work->path());
    }
    for (Run &run : runs)
        run.process->start();
    QMap<int, QByteArray> files; // by the number they carry
    int refused = 0;
    int withoutData = 0;
    for (Run &run : runs) {
        QVERIFY(run.process->waitForFinished(120000));
        run.errors = QString::fromUtf8(run.process->readAllStandardError());
        const int exitCode = run.process->exitCode();
        const QString workFile = run.work->filePath(fileOf(run.activity));
        if (run.errors.contains(refusal)) {
            // Refused before it touched any file.
            QCOMPARE(exitCode, int(BatchStatus::Stopped));
            QCOMPARE(QDir(run.work->path()).entryList(QDir::Files), QStringList());
            ++refused;
            continue;
        }
        if (exitCode == int(BatchStatus::Stopped)) { // its bookings went with an earlier run
            QVERIFY2(run.errors.contains(u"ni podatkov"_s), qPrintable(run.errors));
            ++withoutData;
            continue;
        }
        QVERIFY2(exitCode == int(BatchStatus::NotDelivered), qPrintable(run.errors));
        const QByteArray content = fileContent(workFile);
        const QSet<int> numbers = numbersIn(content);
        QCOMPARE(numbers.size(), 1);
        const int number = *numbers.begin();
        QVERIFY2(!files.contains(number), "two files carry one number");
        files.insert(number, content);
    }
    QVERIFY(!files.isEmpty());

    // Each number: its registry row, one journal row of a new transfer, and the
    // bookings stamped with it are those its file carries, as a repeat writes them.
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM PRENOSGKNOV"_s), files.size());
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM PRENOSGKDNEVNIK WHERE IZID IS NULL"_s), files.size());
    // A run that found its bookings taken leaves its own row; a refused one none.
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM PRENOSGKDNEVNIK WHERE IZID='BREZ PODATKOV'"_s),
             withoutData);
    QCOMPARE(count(db, u"SELECT COUNT(*) FROM PRENOSGKDNEVNIK"_s), files.size() + withoutData);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString n = QString::number(it.key());
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM PRENOSGKNOV WHERE STPRENOSA="_s + n), 1);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM PRENOSGKDNEVNIK WHERE VRSTA='NOV' AND "
                           "STPRENOSA="_s +
                               n),
                 1);
        const int activity = count(
            db, u"SELECT DEJAVNOST FROM PRENOSGKDNEVNIK WHERE VRSTA='NOV' AND STPRENOSA="_s + n);
        QTemporaryDir again;
        QProcess repeat;
        repeat.setWorkingDirectory(again.path());
        repeat.start(QStringLiteral(PRENOSGK_EXECUTABLE),
                     db.loginArguments() + QStringList{u"--transfer"_s, u"--from"_s,
                                                       u"2019-01-01"_s, u"--to"_s, u"2019-01-31"_s,
                                                       u"--activity"_s, QString::number(activity),
                                                       u"--repeat"_s, n});
        QVERIFY(repeat.waitForFinished(120000));
        QCOMPARE(repeat.exitCode(), int(BatchStatus::NotDelivered));
        QCOMPARE(withoutNumber(fileContent(again.filePath(fileOf(activity)))),
                 withoutNumber(it.value()));
    }
    // Nothing stamped with a number no file carries.
    QSqlQuery stamps(Connection::database(db.alias()));
    QVERIFY(stamps.exec(u"SELECT DISTINCT PRENOSNOV FROM KNJIZBE WHERE PRENOSNOV IS NOT NULL"_s));
    while (stamps.next())
        QVERIFY(files.contains(stamps.value(0).toInt()));
    qInfo("%d of %d runs refused", refused, int(runs.size()));
}

QTEST_GUILESS_MAIN(tst_ConcurrentRuns)
#include "tst_concurrentruns.moc"
