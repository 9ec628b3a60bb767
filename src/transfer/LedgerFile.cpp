#include "transfer/LedgerFile.h"

#include "transfer/ErrorList.h"

LedgerFile::LedgerFile(QIODevice &device, ErrorList &errors, QString decimalSeparator)
    : m_writer(device), m_errors(errors), m_decimalSeparator(std::move(decimalSeparator))
{}

void LedgerFile::writeHeader()
{
    m_writer.writeLine(LedgerRecord::headerLine());
}

bool LedgerFile::write(const LedgerValues &values, qint64 rowNumber)
{
    if (!values.hasAmount())
        return false;
    if (m_writer.writeLine(LedgerRecord::dataLine(values, m_decimalSeparator)))
        m_errors.unmappableCharacters(rowNumber, values);
    ++m_lines;
    return true;
}
