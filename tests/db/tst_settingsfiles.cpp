/*
 * Drives AliasConfig::forAlias and ProgramSettings::check over aliases.ini and prenosgk.ini files
 * written into a fresh program home, one data row at a time. Each test writes the row's bytes,
 * then either compares the values that were read or compares the AppError text caught by refusalOf
 * with the expected message. init builds a new FreshState and cleanup drops it, so every row
 * starts from its own empty home. The same home supplies the directory that a relative database
 * name is joined to.
 */
#include "Files.h"
#include "FreshState.h"

#include "base/AppError.h"
#include "base/ProgramSettings.h"
#include "db/AliasConfig.h"

#include <QDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

// The two settings files an administrator writes, aliases.ini and prenosgk.ini:
// a value is what its line says, and a value that could be meant in more than one
// way is refused with a message, never read as something else.
class tst_SettingsFiles : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls init before every test function and every data row, and cleanup after it, so
    // nothing one row writes (a settings file, a directory, LB.sqlite) is seen by the next.
    void init() { m_state.emplace(); }
    void cleanup() { m_state.reset(); }

    void aliasIsWhatTheLineSays_data();
    void aliasIsWhatTheLineSays();
    void aliasValueIsRefused_data();
    void aliasValueIsRefused();
    void aliasesIniThatCannotBeReadLeadsNowhere();
    void workstationSettingIsWhatTheLineSays_data();
    void workstationSettingIsWhatTheLineSays();
    void workstationSettingIsRefused_data();
    void workstationSettingIsRefused();

private:
    // The AppError's text, or "<no error>".
    template <typename Read> static QString refusalOf(Read &&read)
    {
        // Only AppError is caught here. Any other exception leaves the test and fails it. A read
        // that returns normally yields "<no error>", which no expected message equals, so the
        // QCOMPARE fails and shows that nothing was refused.
        try {
            read();
        } catch (const AppError &error) {
            return error.text();
        }
        return u"<no error>"_s;
    }

    // Held in an optional so that its lifetime follows init and cleanup rather than the test
    // object, which QTest creates only once.
    std::optional<FreshState> m_state;
};

void tst_SettingsFiles::aliasIsWhatTheLineSays_data()
{
    QTest::addColumn<QByteArray>("lines"); // of aliases.ini
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    // A comment starts at a ';' that has a blank before it. Blanks and the tab around the value
    // are dropped, so "  backoffice  \t; x" reads as backoffice, and "5432" reads as the number
    // 5432.
    QTest::newRow("plain, with a comment")
        << QByteArray("[LB]\ndriver=postgresql   ; the server\ndatabase=  backoffice  \t; x\n"
                      "host=db.bank.local\nport=5432\n")
        << u"backoffice"_s << u"db.bank.local"_s << 5432;
    // Quotes let a value keep its comma, and the comment after the closing quote is still dropped.
    // host and port are absent, so they come back as an empty string and 0.
    QTest::newRow("a comma in quotes")
        << QByteArray("[LB]\ndriver=postgresql\ndatabase=\"LB, 2019\"  ; quoted\n") << u"LB, 2019"_s
        << QString() << 0;
    // A ';' with no blank before it belongs to the value, which keeps a connection string like
    // this one whole.
    QTest::newRow("a semicolon without a blank before it")
        << QByteArray("[LB]\ndriver=odbc\ndatabase=Driver={PostgreSQL Unicode};Database=lb\n")
        << u"Driver={PostgreSQL Unicode};Database=lb"_s << QString() << 0;
    // Inside quotes, leading and trailing blanks and a " ; " survive. Only the enclosing quotes
    // are removed.
    QTest::newRow("blanks and a semicolon in quotes")
        << QByteArray("[LB]\ndriver=postgresql\ndatabase=\" a ; b \"\n") << u" a ; b "_s
        << QString() << 0;
    // Two quote characters inside a quoted value read as one quote character.
    QTest::newRow("a doubled quote in quotes")
        << QByteArray("[LB]\ndriver=postgresql\ndatabase=\"say \"\"hi\"\"\"\n") << u"say \"hi\""_s
        << QString() << 0;
    // The section [lb] is found for the alias LB, and DRIVER and Database match their keys
    // regardless of case. CR LF line ends and a comment line before the section are accepted.
    QTest::newRow("section and keys in another case, CR LF, a byte order mark")
        << QByteArray("\xef\xbb\xbf; aliases\r\n[lb]\r\nDRIVER=PostgreSQL\r\nDatabase=bo\r\n")
        << u"bo"_s << QString() << 0;
    // There is no driver line. The expected path is the value put directly after the program's
    // home, so a relative name is taken as a file there. The blank in the name needs no quotes.
    QTest::newRow("SQLite file relative to the program's directory")
        << QByteArray("[LB]\ndatabase=LB 2019.sqlite\n") << u"<home>LB 2019.sqlite"_s << QString()
        << 0;
}

void tst_SettingsFiles::aliasIsWhatTheLineSays()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, database);
    QFETCH(QString, host);
    QFETCH(int, port);
    writeFile(m_state->homeFile(u"aliases.ini"_s), lines);

    const AliasConfig config = AliasConfig::forAlias(u"LB"_s);
    // QString(database) copies the fetched value, because replace works in place. The value read
    // must equal home() followed directly by the file name.
    QCOMPARE(config.database, QString(database).replace(u"<home>"_s, m_state->home()));
    QCOMPARE(config.host, host);
    QCOMPARE(config.port, port);
}

void tst_SettingsFiles::aliasValueIsRefused_data()
{
    QTest::addColumn<QByteArray>("lines"); // of aliases.ini
    QTest::addColumn<QString>("message");

    // Every message for a value starts with the file, the section as [LB] and the key. This holds
    // even in the duplicate row, whose second section is written [lb].
    const QString at = u"aliases.ini, razdelek [LB], ključ "_s;
    // An unquoted comma is refused rather than read, for a file path and for a server database
    // name alike. The message shows the quoted form to use.
    QTest::newRow("a comma in a path")
        << QByteArray("[LB]\ndatabase=/srv/data/LB, 2019.sqlite\n")
        << at + u"database: vrednost z vejico zapišite v narekovajih: database=\"...\""_s;
    QTest::newRow("a comma in a PostgreSQL name")
        << QByteArray("[LB]\ndriver=postgresql\ndatabase=LB,2019\n")
        << at + u"database: vrednost z vejico zapišite v narekovajih: database=\"...\""_s;
    // A quote inside an unquoted value is refused. The message shows the value written in quotes
    // with the quote doubled.
    QTest::newRow("a quote in an unquoted value")
        << QByteArray("[LB]\ndatabase=a\"b\n")
        << at + u"database: vrednost z narekovajem zapišite v narekovajih, narekovaj v njej "
                "podvojen: database=\"a\"\"b\""_s;
    // An unquoted value that starts with '@' is refused, so it is never taken as anything but
    // text.
    QTest::newRow("a typed value")
        << QByteArray("[LB]\ndatabase=@Variant(\\0\\0\\0\\x7f)\n")
        << at + u"database: vrednost, ki se začne z \"@\", zapišite v narekovajih: "
                "database=\"@...\""_s;
    QTest::newRow("a quote left open")
        << QByteArray("[LB]\ndatabase=\"LB.sqlite\n")
        << at + u"database: narekovaj ni zaprt; vrednost zapišite kot database=\"...\", "
                "narekovaj v njej podvojen"_s;
    QTest::newRow("text after the closing quote")
        << QByteArray("[LB]\ndatabase=\"LB\".sqlite\n")
        << at + u"database: za zaključnim narekovajem sme stati le komentar (presledek in "
                "\";\"); narekovaj v vrednosti zapišite podvojen: database=\"a\"\"b\""_s;
    // 4294972728 is 2^32 + 5432, so a reader that kept only 32 bits would get 5432. The whole
    // value is refused instead, as is any value outside 1 to 65535.
    QTest::newRow("a port that would wrap to 5432")
        << QByteArray("[LB]\ndriver=postgresql\ndatabase=lb\nport=4294972728\n")
        << at + u"port: vrednost 4294972728 ni celo število od 1 do 65535."_s;
    // A trailing non-digit refuses the whole value rather than reading its leading 5432.
    QTest::newRow("a port that is no number")
        << QByteArray("[LB]\ndriver=postgresql\ndatabase=lb\nport=5432x\n")
        << at + u"port: vrednost 5432x ni celo število od 1 do 65535."_s;
    // An empty port gets its own refusal. It is not treated like a missing port line, which the
    // rows above allow and read as 0.
    QTest::newRow("an empty port")
        << QByteArray("[LB]\ndriver=postgresql\ndatabase=lb\nport=\n")
        << at + u"port: vrednost je prazna; ključ izpustite ali mu zapišite vrednost."_s;
    // Section names and keys match without regard to case, so [lb] continues the [LB] section and
    // DATABASE repeats database. Neither value wins.
    QTest::newRow("a key written twice")
        << QByteArray("[LB]\ndatabase=a.sqlite\n[lb]\nDATABASE=b.sqlite\n")
        << at + u"database: ključ je v razdelku zapisan večkrat; pustite eno vrstico."_s;
    // A section with no database line, a value that is only blanks before a comment, and an empty
    // quoted value all give this same refusal.
    const QString noDatabase =
        at + u"database: razdelek ne imenuje baze; zapišite database=ime baze ali datoteke."_s;
    QTest::newRow("a section without a database")
        << QByteArray("[LB]\ndriver=postgresql\nhost=db\n") << noDatabase;
    QTest::newRow("an empty database") << QByteArray("[LB]\ndatabase=   ; none\n") << noDatabase;
    QTest::newRow("an empty quoted database") << QByteArray("[LB]\ndatabase=\"\"\n") << noDatabase;
    // An unknown driver name is refused, and the message lists the three accepted names.
    QTest::newRow("an unknown driver")
        << QByteArray("[LB]\ndriver=oracle\ndatabase=lb\n")
        << at + u"driver: gonilnika \"oracle\" ne poznam; zapišite sqlite, postgresql ali odbc."_s;
    // A line with no '=', or with nothing before the '=', is not a key. The message names the line
    // number (2, counting the section line as 1) instead of a section and a key.
    QTest::newRow("a line that is no key")
        << QByteArray("[LB]\ndatabase lb\n")
        << u"aliases.ini, vrstica 2: vrstica ni ne razdelek [ime] ne ključ=vrednost ne komentar, "
           "ki se začne s \";\"."_s;
    QTest::newRow("an empty key")
        << QByteArray("[LB]\n=lb\n")
        << u"aliases.ini, vrstica 2: vrstica ni ne razdelek [ime] ne ključ=vrednost ne komentar, "
           "ki se začne s \";\"."_s;
}

void tst_SettingsFiles::aliasValueIsRefused()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, message);
    writeFile(m_state->homeFile(u"aliases.ini"_s), lines);
    writeFile(m_state->homeFile(u"LB.sqlite"_s), QByteArray()); // where a fallback would lead

    // forAlias is called only for its exception; its result is dropped.
    QCOMPARE(refusalOf([] { AliasConfig::forAlias(u"LB"_s); }), message);
}

// Running as root, the test cannot make a file unreadable by mode: a directory in
// its place cannot be read either (the batch mode's tests show a file of mode 000).
void tst_SettingsFiles::aliasesIniThatCannotBeReadLeadsNowhere()
{
    // Creates a directory named aliases.ini where the file would be. LB.sqlite exists, so falling
    // back to a default file would return normally instead of giving the expected refusal naming
    // that path.
    QVERIFY(QDir(m_state->home()).mkdir(u"aliases.ini"_s));
    writeFile(m_state->homeFile(u"LB.sqlite"_s), QByteArray());

    QCOMPARE(refusalOf([] { AliasConfig::forAlias(u"LB"_s); }),
             u"Datoteke %1 ne morem brati: to je imenik, ne datoteka."_s.arg(
                 m_state->homeFile(u"aliases.ini"_s)));
}

// An empty file, as in the first row, gives the three defaults the other rows fall back to for
// keys they do not set.
void tst_SettingsFiles::workstationSettingIsWhatTheLineSays_data()
{
    QTest::addColumn<QByteArray>("lines"); // of prenosgk.ini
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("lockWait");

    QTest::newRow("defaults") << QByteArray() << u"morvantile"_s << u"sova"_s << 30;
    // Comments after blanks are dropped in all three sections, and lockwait reads as 45.
    QTest::newRow("comments after blanks")
        << QByteArray("[login]\npassword=geslo   ; the password\n[delivery]\nkey=kljuc ; k\n"
                      "[database]\nlockwait=45 ; seconds\n")
        << u"geslo"_s << u"kljuc"_s << 45;
    // As in aliases.ini, a ';' with no blank before it belongs to the password.
    QTest::newRow("a semicolon without a blank")
        << QByteArray("[login]\npassword=abc;def\n") << u"abc;def"_s << u"sova"_s << 30;
    QTest::newRow("comma, semicolon and quote in quotes")
        << QByteArray("[login]\npassword=\"se,cret ;\"\"x\"\"\"\n[delivery]\nkey=\"so,va\"\n")
        << u"se,cret ;\"x\""_s << u"so,va"_s << 30;
    // "password=" with nothing after it gives an empty password, not the default. Contrast the
    // delivery key, where the same empty value is refused.
    QTest::newRow("an empty password is a password")
        << QByteArray("[login]\npassword=\n") << QString() << u"sova"_s << 30;
}

void tst_SettingsFiles::workstationSettingIsWhatTheLineSays()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, password);
    QFETCH(QString, key);
    QFETCH(int, lockWait);
    writeFile(ProgramSettings::fileName(), lines);
    // Both tests make the file readable and writable by its owner only before check runs, so the
    // file's mode plays no part in what they compare.
    QVERIFY(
        QFile::setPermissions(ProgramSettings::fileName(), QFile::ReadOwner | QFile::WriteOwner));

    // The three getters are asked only after check has read the file.
    ProgramSettings::check();
    QCOMPARE(ProgramSettings::defaultPassword(), password);
    QCOMPARE(ProgramSettings::deliveryKey(), key);
    QCOMPARE(ProgramSettings::lockWaitSeconds(), lockWait);
}

void tst_SettingsFiles::workstationSettingIsRefused_data()
{
    QTest::addColumn<QByteArray>("lines"); // of prenosgk.ini
    QTest::addColumn<QString>("message");

    // An unquoted comma is refused in the password and in the delivery key alike.
    QTest::newRow("a comma in the password")
        << QByteArray("[login]\npassword=se,cret\n")
        << u"prenosgk.ini, razdelek [login], ključ password: vrednost z vejico zapišite v "
           "narekovajih: password=\"...\""_s;
    QTest::newRow("a comma in the delivery key")
        << QByteArray("[delivery]\nkey=so,va\n")
        << u"prenosgk.ini, razdelek [delivery], ključ key: vrednost z vejico zapišite v "
           "narekovajih: key=\"...\""_s;
    // Unlike the password, an empty delivery key is refused.
    QTest::newRow("an empty delivery key")
        << QByteArray("[delivery]\nkey=\n")
        << u"prenosgk.ini, razdelek [delivery], ključ key: vrednost je prazna; ključ izpustite "
           "ali mu zapišite vrednost."_s;
    // lockwait must lie between 1 and 86400, and 0 is below that range.
    QTest::newRow("a wait of no seconds")
        << QByteArray("[database]\nlockwait=0\n")
        << u"prenosgk.ini, razdelek [database], ključ lockwait: vrednost 0 ni celo število od 1 "
           "do 86400."_s;
    // accesscode must be 64 hexadecimal digits, so a plain word is refused.
    QTest::newRow("an access code that is no SHA-256")
        << QByteArray("[delivery]\naccesscode=sezam\n")
        << u"prenosgk.ini, razdelek [delivery], ključ accesscode: vrednost mora biti SHA-256 "
           "kode za dostop, 64 šestnajstiških števk."_s;
    // The rule for a leading '@' applies to prenosgk.ini values such as alias too.
    QTest::newRow("a typed alias")
        << QByteArray("[login]\nalias=@Variant(LB)\n")
        << u"prenosgk.ini, razdelek [login], ključ alias: vrednost, ki se začne z \"@\", "
           "zapišite v narekovajih: alias=\"@...\""_s;
}

void tst_SettingsFiles::workstationSettingIsRefused()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, message);
    writeFile(ProgramSettings::fileName(), lines);
    QVERIFY(
        QFile::setPermissions(ProgramSettings::fileName(), QFile::ReadOwner | QFile::WriteOwner));

    // check is called only for its exception.
    QCOMPARE(refusalOf([] { ProgramSettings::check(); }), message);
}

QTEST_GUILESS_MAIN(tst_SettingsFiles)
#include "tst_settingsfiles.moc"
