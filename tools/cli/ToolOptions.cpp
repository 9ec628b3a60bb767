/*
 * Turns the argument list (program name already removed) into a ToolOptions, throwing UsageError
 * with a reason for any line it cannot follow. parse takes the command from the first argument and
 * returns at once for help. readOptions then walks the remaining arguments, accepting the date and
 * count options only for generate. After the loop it checks that exactly one database was named
 * and fills in the default period. helpText is fixed text and does not depend on parsing.
 */
#include "ToolOptions.h"

#include "BookingGenerator.h"
#include "base/Clock.h"

namespace {

// The format is fixed. A text that does not form a real date, such as 2023-02-30, gives an invalid
// QDate and throws a UsageError that names the option.
QDate parseDate(const QString &option, const QString &text)
{
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw UsageError(
            QStringLiteral("%1 \"%2\": ni datum v obliki LLLL-MM-DD.").arg(option, text));
    return date;
}

// toLongLong clears ok on non-digits or overflow, so "abc", "0", "-5" and anything above
// BookingGenerator::maxBookings all throw. The maximum fills %1 and the given text fills %2.
qint64 parseCount(const QString &text)
{
    bool ok = false;
    const qint64 count = text.toLongLong(&ok);
    if (!ok || count < 1 || count > BookingGenerator::maxBookings)
        throw UsageError(QStringLiteral("--bookings \"%2\": ni celo število od 1 do %1.")
                             .arg(QString::number(BookingGenerator::maxBookings), text));
    return count;
}

// The value after an option, which must be there.
QString valueOf(const QStringList &arguments, qsizetype &i)
{
    // An option given as the last argument has no value after it.
    if (i + 1 >= arguments.size())
        throw UsageError(QStringLiteral("%1 potrebuje vrednost.").arg(arguments.at(i)));
    // The pre-increment moves the caller's index onto the value, so the loop then steps past it
    // instead of reading it as an option.
    return arguments.at(++i);
}

// Scanning starts at index 1 because index 0 is the command. A repeated option overwrites its
// earlier value. --bookings, --from and --to under demo fall through to the unknown-option error.
void readOptions(ToolOptions &options, const QStringList &arguments)
{
    // The default start depends on --to, which may come later or not at all, so it can only be set
    // after the loop.
    bool fromGiven = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &option = arguments.at(i);
        const bool generating = options.command == ToolOptions::Command::Generate;
        if (option == QLatin1String("--sqlite")) {
            options.sqliteFile = valueOf(arguments, i);
        } else if (option == QLatin1String("--postgresql")) {
            options.postgres = valueOf(arguments, i);
        } else if (option == QLatin1String("--force")) {
            options.force = true;
        } else if (option == QLatin1String("--bookings") && generating) {
            options.bookings = parseCount(valueOf(arguments, i));
        } else if (option == QLatin1String("--from") && generating) {
            options.from = parseDate(option, valueOf(arguments, i));
            fromGiven = true;
        } else if (option == QLatin1String("--to") && generating) {
            options.to = parseDate(option, valueOf(arguments, i));
        } else {
            throw UsageError(
                QStringLiteral("Neznana izbira \"%1\" za ukaz %2.").arg(option, arguments.first()));
        }
    }
    // Equal emptiness means both databases or neither were given; both cases are rejected.
    if (options.sqliteFile.isEmpty() == options.postgres.isEmpty())
        throw UsageError(
            QStringLiteral("Navedite eno bazo: --sqlite DATOTEKA ali --postgresql \"...\"."));
    if (options.command != ToolOptions::Command::Generate)
        return;
    // bookings stays 0 only when --bookings was absent, because parseCount rejects 0.
    if (options.bookings == 0)
        throw UsageError(QStringLiteral("Ukaz generate potrebuje --bookings N."));
    if (!options.to.isValid())
        options.to = Clock::today();
    // The default period is the year ending on to, inclusive: one year back, then one day forward.
    if (!fromGiven)
        options.from = options.to.addYears(-1).addDays(1);
    // Equal dates pass and give a one-day period.
    if (options.from > options.to)
        throw UsageError(QStringLiteral("--from je za --to."));
}

} // namespace

ToolOptions ToolOptions::parse(const QStringList &arguments)
{
    ToolOptions options;
    // value(0) yields an empty string on an empty list, so a call with no arguments reaches the
    // error below.
    const QString command = arguments.value(0);
    if (command.isEmpty())
        throw UsageError(QStringLiteral("Navedite ukaz: demo ali generate."));
    // A help flag anywhere wins over every other argument, even unknown ones. The options go back
    // with command Help.
    if (command == QLatin1String("help") || arguments.contains(QLatin1String("--help")) ||
        arguments.contains(QLatin1String("-h")))
        return options;
    if (command == QLatin1String("demo"))
        options.command = Command::Demo;
    else if (command == QLatin1String("generate"))
        options.command = Command::Generate;
    else
        throw UsageError(QStringLiteral("Neznan ukaz \"%1\".").arg(command));
    readOptions(options, arguments);
    return options;
}

QString ToolOptions::helpText()
{
    // The booking range in this text is written out by hand, not taken from
    // BookingGenerator::maxBookings.
    return QStringLiteral(
        "Uporaba:\n"
        "  prenosgk-tools demo (--sqlite DATOTEKA | --postgresql POVEZAVA) [--force]\n"
        "  prenosgk-tools generate (--sqlite DATOTEKA | --postgresql POVEZAVA) --bookings N\n"
        "                          [--from LLLL-MM-DD] [--to LLLL-MM-DD] [--force]\n"
        "  prenosgk-tools --help\n"
        "\n"
        "Naredi bazo zaledne pisarne za preizkus in merjenje programa prenosgk.\n"
        "\n"
        "Ukazi:\n"
        "  demo      Demonstracijska zaledna pisarna: nekaj sto knjižb zadnjih treh mesecev\n"
        "            v vseh treh dejavnostih, s šifranti, osebami in registrom strank ter\n"
        "            nekaj napakami v podatkih, ki jih pokaže seznam napak prenosa.\n"
        "  generate  Zaledna pisarna z N knjižbami, razporejenimi po delovnih dneh obdobja\n"
        "            (privzeto leto do danes), za merjenje.\n"
        "\n"
        "Baze:\n"
        "  --sqlite DATOTEKA   Nova datoteka SQLite. Zgradi se poleg DATOTEKE in zasede njeno\n"
        "                      mesto šele, ko je cela. Obstoječa DATOTEKA ostane, razen z\n"
        "                      --force. Za alias LB programa prenosgk zapišite LB.sqlite v\n"
        "                      njegov imenik.\n"
        "  --postgresql POVEZAVA\n"
        "                      Obstoječa baza PostgreSQL, dana kot nastavitve, ločene s\n"
        "                      presledki, \"host=H port=P dbname=D user=U\" (vrednosti brez\n"
        "                      presledkov). Gesla ne pišite v ukazno vrstico, kjer ga vidijo\n"
        "                      drugi uporabniki: libpq ga vzame iz PGPASSWORD ali ~/.pgpass\n"
        "                      (sprejme tudi nastavitev password=...). Tabel zaledne pisarne\n"
        "                      še ne sme biti; --force najprej zbriše njih in register\n"
        "                      prenosov PRENOSGKNOV.\n"
        "\n"
        "Izbire:\n"
        "  --bookings N        Število knjižb (od 1 do 100000000).\n"
        "  --from, --to        Obdobje knjižb.\n"
        "  --force             Nadomesti obstoječo datoteko SQLite ali zaledno pisarno.\n"
        "\n"
        "Izhodni status: 0 narejeno, 1 napaka (namesto DATOTEKE ne ostane nič napol\n"
        "zapisanega), 2 napačna ukazna vrstica.\n");
}
