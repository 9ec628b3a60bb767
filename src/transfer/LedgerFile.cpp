#include "transfer/LedgerFile.h"

#include "base/CodePage.h"
#include "transfer/ErrorList.h"

LedgerFile::LedgerFile(QIODevice &device, ErrorList &errors, QString decimalSeparator)
    : m_writer(device), m_errors(errors), m_decimalSeparator(std::move(decimalSeparator))
{}

void LedgerFile::writeHeader()
{
    m_writer.writeLine(LedgerRecord::headerLine());
}

namespace {

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

void blankLineBreaks(QString &text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// A line break inside a text would end the record early and the ledger's import
// would read the rest as a line of its own: each becomes a blank. Returns the
// names of the fields that held one.
QStringList blankLineBreaks(LedgerValues &values)
{
    QStringList fields;
    for (const auto &[name, text] : values.textFields()) {
        if (!hasLineBreak(*text))
            continue;
        blankLineBreaks(*text);
        fields << QLatin1String(name);
    }
    return fields;
}

} // namespace

QString LedgerFile::carried(const QString &text)
{
    bool lossy = false;
    CodePage::encode(text, &lossy);
    if (!lossy && !hasLineBreak(text))
        return text;
    QString blanked = text;
    blankLineBreaks(blanked);
    return CodePage::decode(CodePage::encode(blanked));
}

bool LedgerFile::write(const LedgerValues &row, qint64 rowNumber)
{
    if (!row.hasAmount())
        return false;
    LedgerValues values = row;
    const QStringList broken = blankLineBreaks(values);
    if (!broken.isEmpty())
        m_errors.lineBreaks(rowNumber, values, broken);
    if (m_writer.writeLine(LedgerRecord::dataLine(values, m_decimalSeparator)))
        m_errors.unmappableCharacters(rowNumber, values);
    ++m_lines;
    return true;
}
