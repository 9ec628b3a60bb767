#include "base/CodePage.h"

#include "base/AppError.h"
#include "base/ProgramSettings.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <vector>

namespace {

// The setting's code page, read at the first use. The ANSI code pages have one
// byte a character: for them a table of the 65,536 characters of the basic plane
// gives each character's byte at once (a transfer writes a line a booking).
// Other code pages go through a converter, made afresh for each text: Qt 6.4's
// ICU converters lose count of unmappable characters once moved (the count goes
// to the object they were moved from) or once they have met one (resetState()
// does not clear it).
struct CodePageTable
{
    QByteArray name;
    bool singleByte = false;
    std::vector<qint16> byteOf; // by character; -1 where the code page has none
};

CodePageTable cached;

// The C1 controls (U+0080 to U+009F) are no characters of an ANSI code page: Qt's
// converters give them the bytes a Windows code page leaves undefined (in
// windows-1250 0x81, 0x83, 0x88, 0x90 and 0x98), which no reader of the file can
// take for anything. The table leaves them out, so they are written as "?" like any
// other character the code page lacks.
bool isC1Control(QChar c)
{
    return c.unicode() >= 0x80 && c.unicode() <= 0x9F;
}

// Builds the table when the code page is one of one byte a character: it has no
// character of several bytes (a CJK ideograph, which every such code page holds),
// and every byte it defines reads as one character that writes back as that byte.
void buildTable(CodePageTable &table)
{
    QStringEncoder probe(table.name.constData(), QStringConverter::Flag::Stateless);
    if (const QByteArray ideograph = probe.encode(QStringView(u"\u4E2D"));
        !probe.hasError() && ideograph.size() > 1)
        return;
    table.byteOf.assign(0x10000, -1);
    for (int byte = 0; byte < 256; ++byte) {
        const char raw = char(byte);
        QStringDecoder decoder(table.name.constData(), QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(QByteArrayView(&raw, 1));
        if (decoder.hasError() || text == QChar(QChar::ReplacementCharacter) ||
            (text.size() == 1 && isC1Control(text.at(0))))
            continue; // a byte the code page leaves undefined
        QStringEncoder encoder(table.name.constData(), QStringConverter::Flag::Stateless);
        if (text.size() != 1 || encoder.encode(text) != QByteArray(1, raw) || encoder.hasError()) {
            table.byteOf.clear();
            return;
        }
        table.byteOf[text.at(0).unicode()] = qint16(byte);
    }
    table.singleByte = true;
}

const CodePageTable &codePage()
{
    if (cached.name.isEmpty()) {
        CodePageTable table;
        table.name = ProgramSettings::codePage();
        if (!QStringEncoder(table.name.constData()).isValid() ||
            !QStringDecoder(table.name.constData()).isValid())
            throw AppError(QStringLiteral("Kodna tabela %1 na tej postaji ni znana.")
                               .arg(QString::fromLatin1(table.name)));
        buildTable(table);
        cached = std::move(table);
    }
    return cached;
}

QByteArray encodeByTable(const std::vector<qint16> &byteOf, const QString &text, bool *lossy)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    bool failed = false;
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i; // a character beyond the basic plane: no single byte holds it
        const qint16 byte = c.isSurrogate() ? qint16(-1) : byteOf[c.unicode()];
        failed = failed || byte < 0;
        bytes[length++] = byte < 0 ? '?' : char(byte);
    }
    bytes.truncate(length);
    if (lossy)
        *lossy = failed;
    return bytes;
}

QByteArray encodeByConverter(const char *name, const QString &text, bool *lossy)
{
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
        QStringEncoder single(name, QStringConverter::Flag::Stateless);
        const QByteArray one = single.encode(QStringView(text).mid(i, width));
        bytes += single.hasError() ? QByteArray("?") : one;
        i += width - 1;
    }
    return bytes;
}

} // namespace

namespace CodePage {

void reload()
{
    cached = CodePageTable();
}

QByteArray encode(const QString &text, bool *lossy)
{
    const CodePageTable &table = codePage();
    if (table.singleByte)
        return encodeByTable(table.byteOf, text, lossy);
    return encodeByConverter(table.name.constData(), text, lossy);
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder decoder(codePage().name.constData(), QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace CodePage
