#pragma once

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The built program started in a batch mode, as a scheduled script starts it: in a
// working directory of its own, with the test's environment (PRENOSGK_HOME
// included) and the database password, when one is given, in PRENOSGK_PASSWORD.
struct BatchProgram
{
    int exitCode = -1;
    QStringList errorLines; // standard error, one entry a line
    QString output;         // standard output

    // The messages of standard error: the lines before a transfer's account, whose
    // second line names the file.
    QStringList messages() const
    {
        for (qsizetype i = 1; i < errorLines.size(); ++i)
            if (errorLines.at(i).startsWith(QLatin1String("Datoteka: ")))
                return errorLines.mid(0, i - 1);
        return errorLines;
    }

    // The lines of a transfer's account that a script reads, one per currency.
    QStringList currencyLines() const
    {
        return errorLines.filter(QRegularExpression(QStringLiteral("^SKUPAJ\t")));
    }

    // The environment a scheduled run has: the database password, when given, in
    // PRENOSGK_PASSWORD and not among the arguments.
    static QProcessEnvironment environment(const QString &password = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("PRENOSGK_PASSWORD"));
        if (!password.isNull())
            environment.insert(QStringLiteral("PRENOSGK_PASSWORD"), password);
        return environment;
    }

    // The built program where every user may run it: the build tree may lie in a
    // directory only its owner can enter (a clone under /root). Copied once per test.
    static QString executableForOtherUsers()
    {
        static QTemporaryDir directory;
        static const QString copy = [] {
            const QString path = directory.filePath(QStringLiteral("prenosgk"));
            QFile::copy(QStringLiteral(PRENOSGK_EXECUTABLE), path);
            QFile::setPermissions(directory.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ExeOwner | QFile::ReadOther |
                                                        QFile::ExeOther | QFile::ReadGroup |
                                                        QFile::ExeGroup);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                            QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
            return path;
        }();
        return copy;
    }

    // With a launcher (its command line, such as setpriv's with its options), the
    // launcher starts the program, from a copy that other users may run.
    static BatchProgram run(const QStringList &arguments, const QString &workingDirectory,
                            const QString &password = QString(),
                            const QStringList &launcher = QStringList())
    {
        const QStringList command =
            launcher +
            QStringList{launcher.isEmpty() ? QStringLiteral(PRENOSGK_EXECUTABLE)
                                           : executableForOtherUsers()} +
            arguments;
        QProcess process;
        process.setProgram(command.first());
        process.setArguments(command.mid(1));
        process.setWorkingDirectory(workingDirectory);
        process.setProcessEnvironment(environment(password));
        process.start();
        BatchProgram result;
        if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit) {
            result.errorLines << QStringLiteral("(the program did not end normally: %1)")
                                     .arg(process.errorString());
            return result;
        }
        result.exitCode = process.exitCode();
        result.errorLines = QString::fromUtf8(process.readAllStandardError())
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        result.output = QString::fromUtf8(process.readAllStandardOutput());
        return result;
    }

    // The same, as another user (and its group, with no further groups) than the
    // test's: root reads any file whatever its mode.
    static BatchProgram runAsUser(uint id, const QStringList &arguments,
                                  const QString &workingDirectory)
    {
        const QString user = QString::number(id);
        return run(arguments, workingDirectory, QString(),
                   {QStringLiteral("setpriv"), QStringLiteral("--reuid=") + user,
                    QStringLiteral("--regid=") + user, QStringLiteral("--clear-groups"),
                    QStringLiteral("--")});
    }
};
