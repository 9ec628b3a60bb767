#include "batch/BatchLogin.h"

#include "base/AppError.h"
#include "base/FileReaders.h"
#include "base/PrivateFile.h"
#include "base/ProgramSettings.h"
#include "base/UserInterface.h"
#include "batch/CommandLine.h"
#include "db/AliasConfig.h"

#include <QFile>

namespace {

const char passwordVariable[] = "PRENOSGK_PASSWORD";

[[noreturn]] void refuseFile(const QString &reason)
{
    // The file's name is not repeated: a password given there by mistake would be.
    throw AppError(QStringLiteral("--password-file: ") + reason);
}

// The first line of the password file. Its permissions are those of the file
// opened, so that it cannot be swapped between the check and the read. The user
// names the file, so a link given leads to it; but a FIFO without a writer would
// hold a scheduled run for ever, and a device or directory has no first line.
QString passwordFromFile(const QString &fileName)
{
    QFile file(fileName);
    bool unfit = false;
    if (const QString reason = PrivateFile::read(file, PrivateFile::Links::Follow, &unfit);
        !reason.isEmpty()) {
        if (unfit)
            refuseFile(QStringLiteral("to ni navadna datoteka (ampak FIFO, naprava ali "
                                      "mapa); navedite navadno datoteko."));
        refuseFile(QStringLiteral("datoteke ni mogoče prebrati (%1).").arg(reason));
    }
    if (FileReaders::othersMayRead(file.handle()))
        refuseFile(QStringLiteral("datoteko lahko berejo tudi drugi uporabniki, ne le njen "
                                  "lastnik; dovolite branje samo lastniku (chmod 600)."));
    QByteArray line = file.readLine();
    if (line.isEmpty())
        refuseFile(QStringLiteral("datoteka je prazna."));
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromLocal8Bit(line);
}

// Whether the alias's database has a login to ask a password for. An alias that
// cannot be read is left to the connection, which says what is wrong with it.
bool hasLogin(const QString &alias)
{
    try {
        return AliasConfig::forAlias(alias).driver != AliasConfig::Driver::Sqlite;
    } catch (const AppError &) {
        return false;
    }
}

// The password from the file, the environment or the user at the terminal; none
// leaves the workstation's or the factory default.
std::optional<QString> password(const CommandLine &line, const Login::LoginValues &login,
                                const BatchLogin::Prompt &prompt)
{
    if (!line.passwordFile.isEmpty())
        return passwordFromFile(line.passwordFile);
    if (qEnvironmentVariableIsSet(passwordVariable))
        return qEnvironmentVariable(passwordVariable);
    if (ProgramSettings::password() || !prompt || !hasLogin(login.alias))
        return std::nullopt;
    return prompt(login);
}

} // namespace

namespace BatchLogin {

Login::LoginValues values(const CommandLine &line, UserInterface &ui, const Prompt &prompt)
{
    Login::warnOfExposedPassword(ui);
    Login::LoginValues login = Login::loginValues(line.parameters);
    if (line.parameters.size() >= 3) {
        ui.showMessage(passwordParameterWarning());
        return login;
    }
    if (const std::optional<QString> given = password(line, login, prompt))
        login.password = *given;
    return login;
}

QString passwordParameterWarning()
{
    return QStringLiteral("Opozorilo: geslo, podano v ukazni vrstici, lahko prebere vsak "
                          "uporabnik tega računalnika; podajte ga raje z --password-file "
                          "DATOTEKA ali v PRENOSGK_PASSWORD.");
}

} // namespace BatchLogin
