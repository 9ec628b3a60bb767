#include "delivery/DeliverySettings.h"

#include "base/AppError.h"
#include "base/CodePage.h"
#include "base/PrivateFile.h"
#include "base/ProgramPlaces.h"
#include "base/ProgramSettings.h"
#include "delivery/Scrambling.h"
#include "delivery/Trim.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {

// Worked out afresh at every load and save.
QString settingsFile()
{
    return ProgramPlaces::file(ProgramPlaces::Place::Shared, QStringLiteral("PRENOSGK_G.INI"));
}

// Installed, the workstation's users share the file through their group; in one
// program directory it is its owner's.
PrivateFile::Readers settingsReaders()
{
    return ProgramPlaces::installed() ? PrivateFile::Readers::Group : PrivateFile::Readers::Owner;
}

// The values in the order of the file, for loading and saving alike.
template <typename Settings> auto fieldsInFileOrder(Settings &settings)
{
    return std::array{&settings.domain,   &settings.computer,  &settings.user,
                      &settings.password, &settings.directory, &settings.fileName};
}

// The captions of the settings dialog, in the order of the file.
const std::array<const char *, 6> Captions = {"DOMENA", "RAČUNALNIK", "UPORABNIK",
                                              "GESLO",  "DIREKTORIJ", "IME DATOTEKE"};

// Why a value, as it would be written, cannot be read back the same; empty when it can.
QString unstorableValue(const QString &caption, const QString &value)
{
    if (value.contains(QLatin1Char(';')))
        return caption + QStringLiteral(" ne sme vsebovati znaka \";\", ki v datoteki z "
                                        "nastavitvami loči vrednosti.");
    bool lossy = false;
    CodePage::encode(value, &lossy);
    if (lossy)
        return caption + QStringLiteral(" vsebuje znak, ki ga kodna stran %1 ne pozna.")
                             .arg(QString::fromLatin1(ProgramSettings::codePage()));
    return QString();
}

} // namespace

void DeliverySettings::Beri()
{
    QFile file(settingsFile());
    // No settings saved yet: the values typed in this session, or none, stay in
    // effect.
    const QFileInfo info(file.fileName());
    if (!info.exists() && !info.isSymLink())
        return;
    // A link planted at its name is not followed.
    if (const QString reason = PrivateFile::read(file); !reason.isEmpty())
        throw AppError(
            QStringLiteral("Napaka pri branju datoteke %1: %2").arg(file.fileName(), reason));
    const QByteArray scrambled = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Napaka pri branju datoteke %1: %2")
                           .arg(file.fileName(), file.errorString()));
    file.close();
    const QString plain =
        CodePage::decode(EncryptionWithPassword(scrambled, ProgramSettings::deliveryKey(), false));

    const auto fields = fieldsInFileOrder(*this);
    std::size_t next = 0;
    QString collected;
    for (const QChar c : plain) {
        if (next == fields.size())
            break;
        if (c == QLatin1Char(';')) {
            *fields[next++] = collected;
            collected.clear();
        } else {
            collected += c;
        }
    }
}

QString DeliverySettings::unstorable() const
{
    const auto fields = fieldsInFileOrder(*this);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const QString why =
            unstorableValue(QString::fromUtf8(Captions[i]), trimmedBlanks(*fields[i]));
        if (!why.isEmpty())
            return why;
    }
    // The name is joined to the directory on the target, and the general-ledger
    // file is written under it on the workstation.
    static const QString separators = QStringLiteral("\\/:");
    if (std::any_of(fileName.begin(), fileName.end(),
                    [](QChar c) { return separators.contains(c); }))
        return QStringLiteral("IME DATOTEKE mora biti samo ime datoteke, brez znakov \"\\\", "
                              "\"/\" in \":\".");
    // The journal of runs records where each file went, in a column of this width.
    if (trimmedBlanks(computer).size() + trimmedBlanks(directory).size() +
            trimmedBlanks(fileName).size() + ActivitySuffixLength + 4 >
        TargetLength)
        return QStringLiteral("RAČUNALNIK, DIREKTORIJ in IME DATOTEKE so skupaj predolgi: cilj "
                              "dostave ima lahko največ %1 znakov.")
            .arg(TargetLength);
    return QString();
}

void DeliverySettings::Shrani() const
{
    if (const QString why = unstorable(); !why.isEmpty())
        throw AppError(why);
    QString plain;
    for (const QString *value : fieldsInFileOrder(*this))
        plain += trimmedBlanks(*value) + QLatin1Char(';');
    const QByteArray scrambled =
        EncryptionWithPassword(CodePage::encode(plain), ProgramSettings::deliveryKey(), true);

    // A new file replaces the old one only when it is complete, so that a full disk
    // cannot leave the workstation without its delivery settings. It holds a
    // password in a reversible form: its owner's only, or installed its group's,
    // never the world's. One that cannot be created
    // is passed over, as the dialog has always done.
    bool uncreated = false;
    if (const QString reason = PrivateFile::replace(settingsFile(), scrambled, &uncreated,
                                                      settingsReaders());
        !reason.isEmpty() && !uncreated)
        throw AppError(
            QStringLiteral("Napaka pri pisanju datoteke %1: %2").arg(settingsFile(), reason));
}

DeliverySettings &deliverySettings()
{
    static DeliverySettings settings;
    return settings;
}

DeliverySettings deliverySettingsForRun()
{
    DeliverySettings &settings = deliverySettings();
    settings.Beri();
    return settings;
}

QString normalisedComputer(const QString &text)
{
    if (text.startsWith(QLatin1String("\\\\")))
        return text;
    return QLatin1String("\\\\") + text;
}

bool sameComputer(const QString &a, const QString &b)
{
    return normalisedComputer(trimmedBlanks(a))
               .compare(normalisedComputer(trimmedBlanks(b)), Qt::CaseInsensitive) == 0;
}

QString normalisedDirectory(const QString &text)
{
    QString directory = text;
    if (!directory.startsWith(QLatin1Char('\\')))
        directory.prepend(QLatin1Char('\\'));
    if (!directory.endsWith(QLatin1Char('\\')))
        directory.append(QLatin1Char('\\'));
    directory.remove(QLatin1Char(':'));
    return directory;
}
