#include "app/CodePage.h"

#include "app/AppError.h"
#include "app/ProgramSettings.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Opening a converter is costly, and text is encoded a line at a time.
struct Converters
{
    QByteArray name;
    QStringEncoder encoder;
    QStringDecoder decoder;
};

Converters cached;

Converters &converters()
{
    if (cached.name.isEmpty()) {
        const QByteArray name = ProgramSettings::codePage();
        cached.encoder = QStringEncoder(name.constData(), QStringConverter::Flag::Stateless);
        cached.decoder = QStringDecoder(name.constData(), QStringConverter::Flag::Stateless);
        if (!cached.encoder.isValid() || !cached.decoder.isValid())
            throw AppError(QStringLiteral("The code page %1 is not known on this workstation.")
                               .arg(QString::fromLatin1(name)));
        cached.name = name;
    }
    return cached;
}

} // namespace

namespace CodePage {

void reload()
{
    cached = Converters();
}

QByteArray encode(const QString &text, bool *lossy)
{
    QStringEncoder &encoder = converters().encoder;
    encoder.resetState();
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
        encoder.resetState();
        const QByteArray one = encoder.encode(QStringView(text).mid(i, width));
        bytes += encoder.hasError() ? QByteArray("?") : one;
        i += width - 1;
    }
    return bytes;
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder &decoder = converters().decoder;
    decoder.resetState();
    return decoder.decode(bytes);
}

} // namespace CodePage
