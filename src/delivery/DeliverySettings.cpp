#include "delivery/DeliverySettings.h"

#include "app/CodePage.h"
#include "app/ProgramDirectory.h"
#include "app/ProgramSettings.h"
#include "delivery/Scrambling.h"

#include <QFile>

namespace {

QString settingsFile()
{
    return programFile(QStringLiteral("PRENOSGK_G.INI"));
}

// Trims blanks and control characters at both ends.
QString trimmed(const QString &value)
{
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && value.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && value.at(end - 1).unicode() <= 32)
        --end;
    return value.mid(begin, end - begin);
}

} // namespace

void DeliverySettings::Beri()
{
    QFile file(settingsFile());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray scrambled = file.readAll();
    file.close();
    const QString plain =
        CodePage::decode(EncryptionWithPassword(scrambled, ProgramSettings::deliveryKey(), false));

    QString *const fields[] = {&domain, &computer, &user, &password, &directory, &fileName};
    int next = 0;
    QString collected;
    for (const QChar c : plain) {
        if (next == 6)
            break;
        if (c == QLatin1Char(';')) {
            *fields[next++] = collected;
            collected.clear();
        } else {
            collected += c;
        }
    }
}

void DeliverySettings::Shrani() const
{
    QString plain;
    for (const QString *value : {&domain, &computer, &user, &password, &directory, &fileName})
        plain += trimmed(*value) + QLatin1Char(';');
    const QByteArray scrambled =
        EncryptionWithPassword(CodePage::encode(plain), ProgramSettings::deliveryKey(), true);

    QFile file(settingsFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // It holds a password in a reversible form: readable by its owner only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(scrambled);
}

DeliverySettings &deliverySettings()
{
    static DeliverySettings settings;
    return settings;
}
