#include "transfer/LedgerRecord.h"

#include "base/AppError.h"
#include "base/RegionalSettings.h"

#include <QLocale>

#include <cmath>
#include <optional>

namespace {

// Adds one to a string of decimal digits.
void increment(QByteArray &digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.prepend('1');
}

// The magnitude in hundredths, rounded half away from zero, when the value lies
// close to whole hundredths. The database's rounding to two decimals delivers the
// nearest double to k/100, which times 100 lies within a few units in the last
// place of k: far closer than the half a hundredth that rounding turns on, so k
// needs no decimal text.
std::optional<qint64> nearHundredths(double value)
{
    const double scaled = std::fabs(value) * 100.0;
    const double nearest = std::round(scaled);
    if (nearest < 1e13 && std::fabs(scaled - nearest) <= 1e-6)
        return qint64(nearest);
    return std::nullopt;
}

// The magnitude in hundredths, rounded half away from zero, as a string of at
// least three digits. It is rounded as the decimal number the database delivered,
// not as its binary neighbour: the shortest text that reads back as the value
// gives 1.005 for 1.005, which rounds to 1.01 (the binary value lies just below).
QByteArray decimalHundredths(double value)
{
    if (const std::optional<qint64> near = nearHundredths(value))
        return QByteArray::number(*near).rightJustified(3, '0');

    const QByteArray text =
        QByteArray::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf('.');
    const QByteArray whole = point < 0 ? text : text.left(point);
    const QByteArray fraction = point < 0 ? QByteArray() : text.mid(point + 1);
    QByteArray hundredths = whole + fraction.left(2).leftJustified(2, '0');
    if (fraction.size() > 2 && fraction.at(2) >= '5')
        increment(hundredths);
    return hundredths.rightJustified(3, '0');
}

} // namespace

bool LedgerValues::hasAmount() const
{
    return breme != 0 || dobro != 0 || bremeVal != 0 || dobroVal != 0;
}

namespace LedgerRecord {

QString headerLine()
{
    return QStringLiteral("AGENCIJA;PARTNER;KONTO;DATDOK;DATKNJ;DATVAL;BREME;DOBRO;SIF_VAL;"
                          "BREME_VAL;DOBRO_VAL;STEVTEM;OPIS;VPO;AKCIJA;NAMEN");
}

QString dataLine(const LedgerValues &v, const QString &decimalSeparator)
{
    QString line;
    line.reserve(160 + v.opis.size() + v.agencija.size());
    const auto field = [&line](const QString &value) {
        if (!line.isEmpty())
            line += QLatin1Char(';');
        line += QLatin1Char('|');
        line += value;
        line += QLatin1Char('|');
    };
    field(v.agencija);
    field(v.partner);
    field(v.konto);
    field(formatDate(v.datDok));
    field(formatDate(v.datKnj));
    field(formatDate(v.datVal));
    field(formatAmount(v.breme, decimalSeparator));
    field(formatAmount(v.dobro, decimalSeparator));
    field(v.sifVal);
    field(formatAmount(v.bremeVal, decimalSeparator));
    field(formatAmount(v.dobroVal, decimalSeparator));
    field(DvojnaCrta(QString::number(v.stevTem)));
    field(DvojnaCrta(v.opis));
    field(v.vpo);
    field(QString()); // AKCIJA
    field(QString()); // NAMEN
    return line;
}

int transferNumberOf(const QByteArray &fileStart)
{
    const QList<QByteArray> lines = fileStart.split('\n');
    if (lines.size() < 3) // the header, a data line and what follows its end
        return 0;
    const QByteArray line = lines.at(1).trimmed();
    if (!line.startsWith('|') || !line.endsWith('|'))
        return 0;
    QByteArray separated = line.mid(1, line.size() - 2);
    const QList<QByteArray> fields = separated.replace("|;|", "\n").split('\n');
    constexpr int stevTemField = 11;
    bool isNumber = false;
    const int number = fields.value(stevTemField).replace("||", "|").toInt(&isNumber);
    return isNumber ? number : 0;
}

QString DvojnaCrta(const QString &text)
{
    if (!text.contains(QLatin1Char('|')))
        return text;
    QString doubled = text;
    doubled.replace(QLatin1Char('|'), QStringLiteral("||"));
    return doubled;
}

QString formatDate(const QDate &date)
{
    const QDate written = date.isValid() ? date : QDate(1899, 12, 30);
    // Digit by digit ("ddMMyyyy"): every line has three dates, and a date format
    // would be read anew for each of them.
    int year = 0;
    int month = 0;
    int day = 0;
    written.getDate(&year, &month, &day);
    char text[8];
    const auto put = [&text](int at, int value, int width) {
        for (int i = at + width - 1; i >= at; --i, value /= 10)
            text[i] = char('0' + value % 10);
    };
    put(0, day, 2);
    put(2, month, 2);
    put(4, year, 4);
    return QString::fromLatin1(text, sizeof text);
}

QString formatAmount(double value, const QString &decimalSeparator)
{
    if (value == 0)
        return QString(); // one side of nearly every line
    const QByteArray hundredths = decimalHundredths(value);
    const qsizetype point = hundredths.size() - 2;
    qsizetype first = 0; // no leading zeros
    while (first < point && hundredths.at(first) == '0')
        ++first;
    qsizetype decimals = 2; // no trailing zeros
    while (decimals > 0 && hundredths.at(point + decimals - 1) == '0')
        --decimals;
    if (first == point && decimals == 0)
        return QString();

    QString result;
    result.reserve(point - first + decimals + 2);
    if (value < 0)
        result += QLatin1Char('-');
    result += QLatin1String(hundredths.constData() + first, point - first);
    if (decimals > 0)
        result += decimalSeparator + QLatin1String(hundredths.constData() + point, decimals);
    return result;
}

qint64 hundredths(double value)
{
    std::optional<qint64> magnitude = nearHundredths(value);
    if (!magnitude) {
        bool ok = false;
        magnitude = decimalHundredths(value).toLongLong(&ok);
        if (!ok)
            throw AppError(QStringLiteral("Znesek %1 je prevelik za vsoto zneskov prenosa.")
                               .arg(QString::number(value, 'f', 2)));
    }
    return value < 0 ? -*magnitude : *magnitude;
}

QString workstationDecimalSeparator()
{
    return RegionalSettings::locale().decimalPoint();
}

} // namespace LedgerRecord
