/*
 * Keeps the output directory between sessions in a per-user settings file. Reading runs
 * readFirstLine on the opened file and then appends a backslash. Writing builds the single CR LF
 * line in memory with writeLine and hands the bytes to PrivateFile::replace. Every failure becomes
 * an AppError whose text names the settings file, the action and the device's or replacement's
 * reason.
 */
#include "transfer/OutputDirectoryFile.h"

#include "base/AppError.h"
#include "base/CodePage.h"
#include "base/PrivateFile.h"
#include "base/ProgramPlaces.h"
#include "delivery/DeliverySettings.h"

#include <QBuffer>
#include <QFile>

namespace {

const QLatin1Char backslash('\\');

// Position of the first CR or LF, so CR LF, a lone LF and a lone CR all end the line; -1 when the
// bytes hold neither. For "C:\OUT\r\n" both are present and the CR at 6 wins.
qsizetype lineEnd(const QByteArray &bytes)
{
    const qsizetype cr = bytes.indexOf('\r');
    const qsizetype lf = bytes.indexOf('\n');
    if (cr < 0)
        return lf;
    if (lf < 0)
        return cr;
    return std::min(cr, lf);
}

[[noreturn]] void failed(const char *what, const QString &reason)
{
    throw AppError(QStringLiteral("Datoteke z nastavitvami %1 ni mogoče %2: %3")
                       .arg(OutputDirectoryFile::fileName(), QLatin1String(what), reason));
}

[[noreturn]] void failed(const char *what, const QIODevice &device)
{
    failed(what, device.errorString());
}

} // namespace

namespace OutputDirectoryFile {

QString fileName()
{
    return ProgramPlaces::file(ProgramPlaces::Place::User, QStringLiteral("PRENOSGKNOV.INI"));
}

void readFirstLine(QIODevice &device, QString &outputDirectory)
{
    QByteArray firstLine;
    bool complete = false;
    char block[4096];
    for (;;) {
        const qint64 count = device.read(block, sizeof block);
        if (count < 0)
            failed("prebrati", device);
        if (count == 0)
            break;
        if (complete)
            continue; // the other lines are read and dropped
        firstLine.append(block, count);
        const qsizetype end = lineEnd(firstLine);
        if (end >= 0) {
            firstLine.truncate(end);
            outputDirectory = CodePage::decode(firstLine);
            complete = true;
        }
    }
    if (!complete && !firstLine.isEmpty()) // a last line without its line end
        outputDirectory = CodePage::decode(firstLine);
}

void writeLine(QIODevice &device, const QString &outputDirectory)
{
    const QByteArray line = CodePage::encode(outputDirectory) + "\r\n";
    // A short write counts as a failure, not only a negative count.
    if (device.write(line) != line.size())
        failed("zapisati", device);
}

} // namespace OutputDirectoryFile

void ReadOutputDirectory(QString &outputDirectory)
{
    QFile file(OutputDirectoryFile::fileName());
    // No file yet, or none to read (a link planted at its name is not followed):
    // nothing remembered.
    if (!PrivateFile::read(file).isEmpty())
        return;
    OutputDirectoryFile::readFirstLine(file, outputDirectory);
    deliverySettings().Beri();
    // An empty value stays empty; "C:\OUT" becomes "C:\OUT\".
    if (!outputDirectory.isEmpty() && !outputDirectory.endsWith(backslash))
        outputDirectory += backslash;
}

void WriteOutputDirectory(const QString &outputDirectory)
{
    // A failed write never loses the value remembered so far.
    QBuffer line;
    line.open(QIODevice::WriteOnly);
    OutputDirectoryFile::writeLine(line, outputDirectory);
    if (const QString reason = PrivateFile::replace(OutputDirectoryFile::fileName(), line.data());
        !reason.isEmpty())
        failed("zapisati", reason);
}
