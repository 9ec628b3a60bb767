#pragma once

#include "transfer/CodePageWriter.h"
#include "transfer/LedgerRecord.h"

class ErrorList;

// The general-ledger import file as a run writes it: the header line, then one
// data line for each row that carries an amount.
class LedgerFile
{
public:
    LedgerFile(QIODevice &device, ErrorList &errors,
               QString decimalSeparator = LedgerRecord::workstationDecimalSeparator());

    void writeHeader();

    // Writes the row's data line when it has an amount and returns whether it did.
    // Characters the code page cannot hold are written as "?", and the error list
    // names the row (rowNumber counts the selection's rows from 1).
    bool write(const LedgerValues &values, qint64 rowNumber);

    // A text field as the file carries it: a line break as a blank, a character
    // the code page cannot hold as "?".
    static QString carried(const QString &text);

    // Data lines written so far.
    qint64 lineCount() const { return m_lines; }

private:
    CodePageWriter m_writer;
    ErrorList &m_errors;
    QString m_decimalSeparator;
    qint64 m_lines = 0;
};
