#include "base/RegionalSettings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// The locale the C library takes for a category: LC_ALL, else the category's own
// variable, else LANG.
QString categoryLocale(const char *category)
{
    for (const char *variable : {"LC_ALL", category, "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

bool isPlainC(const QString &name)
{
    return name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX") ||
           name.startsWith(QLatin1String("C."));
}

// Qt's Slovenian texts come in one file, made before the standard buttons'
// texts moved to the context QPlatformTheme; there they are found under the
// context they had before, QDialogButtonBox.
class QtSlovenian : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override
    {
        const QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (text.isEmpty() && qstrcmp(context, "QPlatformTheme") == 0)
            return QTranslator::translate("QDialogButtonBox", sourceText, disambiguation, n);
        return text;
    }
};

} // namespace

namespace RegionalSettings {

QLocale locale()
{
    if (isPlainC(categoryLocale("LC_NUMERIC")) && isPlainC(categoryLocale("LC_TIME")))
        return QLocale(QLocale::Slovenian, QLocale::Slovenia);
    return QLocale::system();
}

void apply(QCoreApplication &application)
{
    QLocale::setDefault(locale());
    auto *translator = new QtSlovenian(&application);
    if (translator->load(QStringLiteral("qt_sl"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

} // namespace RegionalSettings
