#include "app/CodePage.h"

#include "app/AppError.h"
#include "app/ProgramSettings.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// The setting's code page, checked at the first use. A converter is made for each
// text: Qt 6.4's ICU converters lose count of unmappable characters once moved
// (the count goes to the object they were moved from) or once they have met one
// (resetState() does not clear it), and a fresh one costs a few microseconds.
QByteArray cachedName;
bool cachedAsciiCompatible = false;

// Whether the code page writes the 128 ASCII characters as their own codes, as
// the ANSI code pages do.
bool writesAsciiAsItself(const char *name)
{
    QByteArray ascii(128, Qt::Uninitialized);
    for (int c = 0; c < 128; ++c)
        ascii[c] = char(c);
    QStringEncoder encoder(name, QStringConverter::Flag::Stateless);
    const QByteArray encoded = encoder.encode(QString::fromLatin1(ascii));
    return !encoder.hasError() && encoded == ascii;
}

const char *codePageName()
{
    if (cachedName.isEmpty()) {
        const QByteArray name = ProgramSettings::codePage();
        if (!QStringEncoder(name.constData()).isValid() ||
            !QStringDecoder(name.constData()).isValid())
            throw AppError(QStringLiteral("The code page %1 is not known on this workstation.")
                               .arg(QString::fromLatin1(name)));
        cachedAsciiCompatible = writesAsciiAsItself(name.constData());
        cachedName = name;
    }
    return cachedName.constData();
}

bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

namespace CodePage {

void reload()
{
    cachedName.clear();
}

QByteArray encode(const QString &text, bool *lossy)
{
    // Most lines of a transfer are plain ASCII: they need no converter.
    const char *name = codePageName();
    if (cachedAsciiCompatible && isAscii(text)) {
        if (lossy)
            *lossy = false;
        return text.toLatin1();
    }
    QStringEncoder encoder(name, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    const bool failed = encoder.hasError();
    if (lossy)
        *lossy = failed;
    if (!failed)
        return bytes;

    // Again a character at a time, so that each one the code page lacks becomes "?".
    bytes.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QStringEncoder single(codePageName(), QStringConverter::Flag::Stateless);
        const QByteArray one = single.encode(QStringView(text).mid(i, width));
        bytes += single.hasError() ? QByteArray("?") : one;
        i += width - 1;
    }
    return bytes;
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder decoder(codePageName(), QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace CodePage
