/*
 * Picks the language from the command line or the desktop and loads a matching Qt catalogue into
 * the running application. install needs the QCoreApplication to exist, and isChinese decides
 * between Qt's own files on disk and the catalogue embedded as a resource.
 */
#include "SimTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// Outside any namespace, as the resource's initialiser is declared there.
static void initLanguageResources()
{
    Q_INIT_RESOURCE(sim_language);
}

namespace {
const QString kOption = QStringLiteral("--language");
} // namespace

QString SimTranslation::languageOf(const QStringList &arguments)
{
    // Argument 0 is the program. A trailing "--language" without a value is passed over, but
    // "--language=" yields an empty string, which counts as not Chinese.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == kOption && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (argument.startsWith(kOption + QLatin1Char('=')))
            return argument.mid(kOption.size() + 1);
    }
    return QLocale::system().name();
}

bool SimTranslation::isChinese(const QString &language)
{
    return language.startsWith(QLatin1String("zh"), Qt::CaseInsensitive);
}

QTranslator *SimTranslation::install(const QString &language)
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    auto *translator = new QTranslator(app);
    bool loaded = false;
    if (isChinese(language)) {
        // The simulator's own texts are Chinese already; Qt's buttons are not.
        const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
        loaded = translator->load(QStringLiteral("qtbase_zh_CN"), folder)
                 || translator->load(QStringLiteral("qt_zh_CN"), folder);
    } else {
        // The resource must be registered before load can find the ":/" path.
        initLanguageResources();
        loaded = translator->load(QStringLiteral(":/sim/language/QuorvantisSIM_en.qm"));
    }
    // Null is no failure in itself for Chinese: main also asks isChinese before it reports a
    // missing catalogue.
    if (!loaded) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}
