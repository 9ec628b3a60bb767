/*
 * Exercises the delivery settings held in the object that deliverySettings() returns. Beri fills
 * its six fields from the scrambled settings file. Shrani checks them with unstorable and writes
 * them back, and deliverySettingsForRun is the read a run makes. Tests plant and inspect the file
 * through DeliverySettingsFile, either as scrambled bytes (writeRaw, readRaw) or as unscrambled
 * text (writePlain), and compare what is written with a hand-made file through COMPARE_EXPECTED.
 * values and asList convert between the struct and a list in file order, and init gives each test
 * or row a fresh home.
 */
#include "DeliverySettingsFile.h"
#include "ExpectedFile.h"
#include "Files.h"
#include "FreshState.h"
#include "Texts.h"

#include "base/AppError.h"
#include "base/CodePage.h"
#include "delivery/DeliverySettings.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// A settings file written by hand: "D;\\P;U;G;\S\;F;" scrambled under "sova" (see
// tst_scrambling for the rotation of each position: right 4, none, left 1, left 2):
//   D 44->44  ; 3B    \ 5C->B8  \ 5C->71  P 50->05  ; 3B    U 55->AA  ; 3B->EC
//   G 47->74  ; 3B    \ 5C->B8  S 53->4D  \ 5C->C5  ; 3B    F 46->8C  ; 3B->EC
const QString knownFile = QStringLiteral("delivery/expected/known/PRENOSGK_G.INI");

// Builds the struct from six strings in file order: domain, computer, user, password, directory
// and file name. v must hold at least six entries.
DeliverySettings values(const QStringList &v)
{
    return DeliverySettings{v.at(0), v.at(1), v.at(2), v.at(3), v.at(4), v.at(5)};
}

// The inverse of values, in the same order, so the compared lists name each field by its position.
QStringList asList(const DeliverySettings &s)
{
    return {s.domain, s.computer, s.user, s.password, s.directory, s.fileName};
}

} // namespace

class tst_DeliverySettings : public QObject
{
    Q_OBJECT

    std::optional<FreshState> m_state;

private slots:
    void init() { m_state.emplace(); }
    void cleanup() { m_state.reset(); }

    void loadsAFileOfTheKnownFormat()
    {
        // The hand-made file is read as it stands; the computer comes back with its two leading
        // backslashes.
        DeliverySettingsFile::writeRaw(ExpectedFile::content(knownFile));
        deliverySettings().Beri();
        QCOMPARE(asList(deliverySettings()), strings({"D", "\\\\P", "U", "G", "\\S\\", "F"}));
    }

    void savesInTheKnownFormat()
    {
        // Saving the same six values must reproduce the hand-made file byte for byte, so reading
        // and writing agree on one format.
        deliverySettings() = values(strings({"D", "\\\\P", "U", "G", "\\S\\", "F"}));
        deliverySettings().Shrani();
        COMPARE_EXPECTED(DeliverySettingsFile::readRaw(), knownFile);
    }

    // Blanks and control characters around a value are lost; letters of the code
    // page come back.
    void roundTripTrimsEachValue()
    {
        // Blanks, a tab and CR LF surround the values, and several values hold letters of the code
        // page.
        deliverySettings() = values(strings({" BANKA ", "\\\\GK-STREŽNIK\t", "  računovodja",
                                             "Šifra 1 ", "\\Uvoz\\Čakalna\\", " GK.TXT\r\n"}));
        deliverySettings().Shrani();
        // Only sizes are compared, because the file is scrambled. Its length must equal the code
        // page encoding of the trimmed values, each followed by ';'.
        QCOMPARE(DeliverySettingsFile::readRaw().size(),
                 CodePage::encode(QStringLiteral("BANKA;\\\\GK-STREŽNIK;računovodja;Šifra 1;"
                                                 "\\Uvoz\\Čakalna\\;GK.TXT;"))
                     .size());
        // Reset to default values before Beri, so that the comparison can only pass on what was
        // read back.
        deliverySettings() = DeliverySettings();
        deliverySettings().Beri();
        QCOMPARE(asList(deliverySettings()), strings({"BANKA", "\\\\GK-STREŽNIK", "računovodja",
                                                      "Šifra 1", "\\Uvoz\\Čakalna\\", "GK.TXT"}));
    }

    // The format has no quoting: a file that holds a ";" inside a value (written by
    // hand or by an older program) moves every later value one place on.
    void semicolonInTheFileSplitsAValue()
    {
        DeliverySettingsFile::writePlain("D;\\\\P;ana;b;G;\\S\\;F;");
        deliverySettings().Beri();
        QCOMPARE(asList(deliverySettings()), strings({"D", "\\\\P", "ana", "b", "G", "\\S\\"}));
    }

    // Values the file cannot carry are refused with a message and nothing is
    // written: the previous file stays as it was.
    void unstorableValuesAreRefused_data()
    {
        QTest::addColumn<int>("field"); // in file order
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // Each message is the field's label followed by one of these endings.
        const QString semicolon =
            QStringLiteral(" ne sme vsebovati znaka \";\", ki v datoteki z nastavitvami loči "
                           "vrednosti.");
        const QString codePage =
            QStringLiteral(" vsebuje znak, ki ga kodna stran windows-1250 ne pozna.");
        const QString plainName = QStringLiteral(
            "IME DATOTEKE mora biti samo ime datoteke, brez znakov \"\\\", \"/\" in \":\".");
        QTest::newRow("password with ;") << 3 << "ab;cd" << QStringLiteral("GESLO") + semicolon;
        // A ';' is refused even when it is followed only by a blank that trimming would remove.
        QTest::newRow("password ending in ;")
            << 3 << "geslo; " << QStringLiteral("GESLO") + semicolon;
        QTest::newRow("domain with ;") << 0 << "BANKA;2" << QStringLiteral("DOMENA") + semicolon;
        QTest::newRow("computer with ;")
            << 1 << "\\\\GK;SRV" << QString::fromUtf8("RAČUNALNIK") + semicolon;
        QTest::newRow("user with ;") << 2 << ";ana" << QStringLiteral("UPORABNIK") + semicolon;
        QTest::newRow("directory with ;")
            << 4 << "\\UVOZ;\\" << QStringLiteral("DIREKTORIJ") + semicolon;
        QTest::newRow("file name with ;")
            << 5 << "GK;1.TXT" << QStringLiteral("IME DATOTEKE") + semicolon;
        // Characters the windows-1250 code page lacks are refused, whether Cyrillic, an ideograph
        // or an emoji.
        QTest::newRow("password in Cyrillic")
            << 3 << QString::fromUtf8("пароль") << QStringLiteral("GESLO") + codePage;
        QTest::newRow("user with an ideograph")
            << 2 << QString::fromUtf8("ana中") << QStringLiteral("UPORABNIK") + codePage;
        QTest::newRow("directory with an emoji")
            << 4 << QString::fromUtf8("\\UVOZ\\😀\\") << QStringLiteral("DIREKTORIJ") + codePage;
        // The file name must be a bare name: a backslash, a slash, a ':' or a share path is
        // refused. storableValues shows ':' accepted in the other fields.
        QTest::newRow("file name with a backslash") << 5 << "UVOZ\\GK.TXT" << plainName;
        QTest::newRow("file name with a slash") << 5 << "UVOZ/GK.TXT" << plainName;
        QTest::newRow("file name with a drive") << 5 << "C:GK.TXT" << plainName;
        QTest::newRow("file name that is a share path") << 5 << "\\\\GK\\UVOZ\\GK.TXT" << plainName;
        // The journal of runs records the target in a column of 1000 characters:
        // "\\P" + directory + name + the activity's "400" must fit.
        const QString tooLong = QString::fromUtf8("RAČUNALNIK, DIREKTORIJ in IME DATOTEKE so "
                                                  "skupaj predolgi: cilj dostave ima lahko "
                                                  "največ 1000 znakov.");
        // The directory row holds 988 characters between two backslashes. Together with the other
        // values it sits just past the 1000-character limit, and the message names the three
        // fields together.
        QTest::newRow("directory one too long")
            << 4 << QLatin1Char('\\') + QString(988, QLatin1Char('D')) + QLatin1Char('\\')
            << tooLong;
        QTest::newRow("file name making the target too long")
            << 5 << QString(991, QLatin1Char('F')) << tooLong;
    }
    void unstorableValuesAreRefused()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // The known file is written first, so the final comparison shows that a refused Shrani
        // left it untouched.
        DeliverySettingsFile::writeRaw(ExpectedFile::content(knownFile));
        QStringList typed = strings({"D", "\\\\P", "U", "G", "\\S\\", "F"});
        typed[field] = value;
        deliverySettings() = values(typed);
        // unstorable returns the message without saving anything. Shrani must then throw an
        // AppError with the same text, and QFAIL catches a save that did not throw.
        QCOMPARE(deliverySettings().unstorable(), message);
        try {
            deliverySettings().Shrani();
            QFAIL("saved");
        } catch (const AppError &error) {
            QCOMPARE(error.text(), message);
        }
        COMPARE_EXPECTED(DeliverySettingsFile::readRaw(), knownFile);
    }

    // What the code page holds and ":" outside the file name are stored.
    void storableValues()
    {
        // ':' in the user and the password, the euro sign and other code page letters, and a
        // directory with a drive letter all pass unstorable and survive a save followed by a read.
        deliverySettings() = values(
            strings({"BANKA", "\\\\GK-1", "DOM:ana", "€šđ:ß§", "\\D\\UVOZ\\", "GK ŠČŽ.TXT"}));
        QCOMPARE(deliverySettings().unstorable(), QString());
        deliverySettings().Shrani();
        deliverySettings() = DeliverySettings();
        deliverySettings().Beri();
        QCOMPARE(asList(deliverySettings()),
                 strings({"BANKA", "\\\\GK-1", "DOM:ana", "€šđ:ß§", "\\D\\UVOZ\\", "GK ŠČŽ.TXT"}));
    }

    void shortFileFillsOnlyTheFirstValues_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QStringList>("expected");
        // Beri sets only the values the file holds. The rest keep what the object held before,
        // here o, c, u, p, d and f. Text after the last ';' is not a value.
        QTest::newRow("two fields")
            << QByteArray("DOM;\\\\PC;") << strings({"DOM", "\\\\PC", "u", "p", "d", "f"});
        QTest::newRow("text after the last ;")
            << QByteArray("DOM;\\\\PC;ana") << strings({"DOM", "\\\\PC", "u", "p", "d", "f"});
        // Three ';' give three empty values, and these replace the first three held values.
        QTest::newRow("empty fields") << QByteArray(";;;") << strings({"", "", "", "p", "d", "f"});
        // An empty file changes nothing.
        QTest::newRow("empty file") << QByteArray() << strings({"o", "c", "u", "p", "d", "f"});
        // Values after the sixth are ignored.
        QTest::newRow("seventh field ignored")
            << QByteArray("1;2;3;4;5;6;7;8") << strings({"1", "2", "3", "4", "5", "6"});
    }
    void shortFileFillsOnlyTheFirstValues()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QStringList, expected);
        DeliverySettingsFile::writePlain(plain);
        deliverySettings() = values(strings({"o", "c", "u", "p", "d", "f"}));
        deliverySettings().Beri();
        QCOMPARE(asList(deliverySettings()), expected);
    }

    void missingFileKeepsTheValues()
    {
        deliverySettings() = values(strings({"o", "c", "u", "p", "d", "f"}));
        // With no file, Beri leaves every value as it was and throws nothing; an exception would
        // fail the test.
        deliverySettings().Beri();
        QCOMPARE(asList(deliverySettings()), strings({"o", "c", "u", "p", "d", "f"}));
    }

    // It holds a password in a reversible form.
    void fileIsTheOwnersOnly_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("file readable by all") << true;
    }
    void fileIsTheOwnersOnly()
    {
        QFETCH(bool, existing);
        if (existing) {
            // The existing file is made readable by group and others, so the check below shows
            // that Shrani narrows the mode of a file it replaces.
            DeliverySettingsFile::writeRaw("old");
            QVERIFY(QFile::setPermissions(DeliverySettingsFile::path(),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                              QFile::ReadOther));
        }
        deliverySettings() = values(strings({"D", "\\\\P", "U", "G", "\\S\\", "F"}));
        deliverySettings().Shrani();
        COMPARE_EXPECTED(DeliverySettingsFile::readRaw(), knownFile);
        // QFile::permissions also reports the User flags when the current user owns the file, so
        // owner-only read and write shows as these four flags.
        QCOMPARE(QFile::permissions(DeliverySettingsFile::path()),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }

    // A link someone planted at the file's name: nothing is read through it, and the
    // run that would have used the settings is told so instead of going on without
    // them; saving puts the file in the link's place instead of replacing what it
    // leads to.
    void plantedLinkIsNeitherReadNorWrittenThrough()
    {
        // The link's target lies outside the home. The known file is moved there and a symbolic
        // link is put in its place.
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("theirs"));
        DeliverySettingsFile::writeRaw(ExpectedFile::content(knownFile));
        QVERIFY(QFile::rename(DeliverySettingsFile::path(), target));
        QVERIFY(QFile::link(target, DeliverySettingsFile::path()));

        deliverySettings() = values(strings({"o", "c", "u", "p", "d", "f"}));
        // The read a run makes throws through the link, and the values in memory stay as they
        // were.
        QVERIFY_THROWS_EXCEPTION(AppError, deliverySettingsForRun());
        QCOMPARE(asList(deliverySettings()), strings({"o", "c", "u", "p", "d", "f"}));
        deliverySettings().Shrani();
        // After Shrani, the name is a plain file again, and the file the link led to still holds
        // the known content.
        QVERIFY(!QFileInfo(DeliverySettingsFile::path()).isSymLink());
        COMPARE_EXPECTED(fileContent(target), knownFile);
    }

    void uncreatableFileIsSilent()
    {
        // PRENOSGK_HOME is pointed at a directory that does not exist. Shrani must return without
        // throwing, and the variable is restored before path() is asked, so the check looks in the
        // fresh home.
        const QByteArray home = qgetenv("PRENOSGK_HOME");
        qputenv("PRENOSGK_HOME", m_state->homeFile(QStringLiteral("missing/dir")).toLocal8Bit());
        deliverySettings() = values(strings({"D", "\\\\P", "U", "G", "\\S\\", "F"}));
        deliverySettings().Shrani();
        qputenv("PRENOSGK_HOME", home);
        QVERIFY(!QFile::exists(DeliverySettingsFile::path()));
    }

    void normalisedComputer_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // Two backslashes are put in front unless the name already starts with two, so a single
        // backslash ends up with three and an empty name with just the two.
        QTest::newRow("bare name") << "GKSRV"
                                   << "\\\\GKSRV";
        QTest::newRow("two backslashes") << "\\\\GKSRV"
                                         << "\\\\GKSRV";
        QTest::newRow("one backslash") << "\\GKSRV"
                                       << "\\\\\\GKSRV";
        QTest::newRow("empty") << ""
                               << "\\\\";
    }
    void normalisedComputer()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(::normalisedComputer(typed), expected);
    }

    void normalisedDirectory_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // A leading and a trailing backslash are added where missing. A drive's ':' is dropped, so
        // D:\UVOZ becomes \D\UVOZ\, and an empty directory becomes a single backslash.
        QTest::newRow("bare name") << "UVOZ"
                                   << "\\UVOZ\\";
        QTest::newRow("complete") << "\\GK\\UVOZ\\"
                                  << "\\GK\\UVOZ\\";
        QTest::newRow("no trailing backslash") << "\\GK\\UVOZ"
                                               << "\\GK\\UVOZ\\";
        QTest::newRow("no leading backslash") << "GK\\UVOZ\\"
                                              << "\\GK\\UVOZ\\";
        QTest::newRow("drive path") << "D:\\UVOZ"
                                    << "\\D\\UVOZ\\";
        QTest::newRow("bare drive") << "D:"
                                    << "\\D\\";
        QTest::newRow("empty") << ""
                               << "\\";
    }
    void normalisedDirectory()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(::normalisedDirectory(typed), expected);
    }
};

QTEST_GUILESS_MAIN(tst_DeliverySettings)
#include "tst_deliverysettings.moc"
