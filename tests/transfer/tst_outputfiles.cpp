/*
 * Tests how a run names its files. targetFileName picks the setting or a default for the activity,
 * activitySuffix gives that activity's number, and Vstavi400PredPiko puts the number before the
 * dots of the name; backupName derives the name of the old copy.
 */
#include "transfer/OutputFiles.h"

#include <QTest>

// The names of a run's files.
class tst_OutputFiles : public QObject
{
    Q_OBJECT

private slots:
    void outputFileName_data();
    void outputFileName();
    void backupName_data();
    void backupName();
};

void tst_OutputFiles::outputFileName_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("activity");
    QTest::addColumn<QString>("file");
    // An empty setting gives the activity's default name, here with 401 inserted.
    QTest::newRow("own portfolio default") << QString() << 0 << QStringLiteral("GLKNJIGA401.TXT");
    // A setting of blanks only counts as empty, yet the row at the end shows a non-empty setting
    // is used untrimmed.
    QTest::newRow("trading default")
        << QStringLiteral("   ") << 1 << QStringLiteral("KOMISIJA400.TXT");
    QTest::newRow("custody default") << QString() << 2 << QStringLiteral("KOMISIJA400.TXT");
    QTest::newRow("own name") << QStringLiteral("EXPORT.DAT") << 0
                              << QStringLiteral("EXPORT401.DAT");
    QTest::newRow("own name, trading")
        << QStringLiteral("EXPORT.DAT") << 1 << QStringLiteral("EXPORT400.DAT");
    // A name without a dot gets no number at all.
    QTest::newRow("no dot") << QStringLiteral("GL") << 0 << QStringLiteral("GL");
    // The number goes before every dot of the file name, not only the last: "A.B.C" becomes
    // "A401.B401.C".
    QTest::newRow("every dot of the name")
        << QStringLiteral("A.B.C") << 0 << QStringLiteral("A401.B401.C");
    // Dots in the directory part are left alone; only the last path component is changed.
    QTest::newRow("dotted directory stays")
        << QStringLiteral("C:\\A.B\\GL.TXT") << 0 << QStringLiteral("C:\\A.B\\GL401.TXT");
    QTest::newRow("relative path")
        << QStringLiteral("./GL.TXT") << 0 << QStringLiteral("./GL401.TXT");
    QTest::newRow("used untrimmed")
        << QStringLiteral(" GL.TXT") << 0 << QStringLiteral(" GL401.TXT");
}

void tst_OutputFiles::outputFileName()
{
    QFETCH(QString, setting);
    QFETCH(int, activity);
    QFETCH(QString, file);
    // The data column is an int, so it is converted to Activity here.
    const Activity a = Activity(activity);
    QCOMPARE(OutputFiles::Vstavi400PredPiko(OutputFiles::targetFileName(setting, a),
                                            OutputFiles::activitySuffix(a)),
             file);
}

void tst_OutputFiles::backupName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("backup");
    QTest::newRow("bare name") << QStringLiteral("GLKNJIGA401.TXT")
                               << QStringLiteral("GLKNJIGA401.OLD");
    // The backup name is cut at the first dot of the file name, and ".OLD" replaces everything
    // after it.
    QTest::newRow("cut at the first dot")
        << QStringLiteral("A401.B401.C") << QStringLiteral("A401.OLD");
    // Without a dot, ".OLD" is appended.
    QTest::newRow("no dot") << QStringLiteral("GL") << QStringLiteral("GL.OLD");
    // Dots in the directory, with either kind of separator, do not count.
    QTest::newRow("dotted directory") << QStringLiteral("C:\\data.2019\\GLKNJIGA401.TXT")
                                      << QStringLiteral("C:\\data.2019\\GLKNJIGA401.OLD");
    QTest::newRow("unix path") << QStringLiteral("/srv/gl.v2/GL401.TXT")
                               << QStringLiteral("/srv/gl.v2/GL401.OLD");
    QTest::newRow("relative") << QStringLiteral("./GL401.TXT") << QStringLiteral("./GL401.OLD");
}

void tst_OutputFiles::backupName()
{
    QFETCH(QString, file);
    QFETCH(QString, backup);
    QCOMPARE(OutputFiles::backupName(file), backup);
}

QTEST_GUILESS_MAIN(tst_OutputFiles)
#include "tst_outputfiles.moc"
