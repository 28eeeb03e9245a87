/*
 * Gives the library a build identifier and a translator of its own. hmiDllInstallTranslator picks
 * a catalogue from the language number, registers the resource bundle, then swaps the translator
 * held in one process-wide slot under one mutex. Both version exports read the same static text.
 */
#include "HmiDllResources.h"

#include "TavrelBuildId.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMutex>
#include <QPointer>
#include <QTranslator>

int qInitResources_hmiDLL_language();

namespace {

QMutex &translatorMutex()
{
    static QMutex mutex;
    return mutex;
}

// The QPointer turns null when the application object deletes its child translator, so a later
// install doesn't delete it twice.
QPointer<QTranslator> &installedTranslator()
{
    static QPointer<QTranslator> translator;
    return translator;
}

// Called directly, not through the exported names: a program that exports a
// ModuleGetVersion of its own would otherwise answer for this library.
const char *buildId()
{
    static const char id[] = TAVREL_BUILD_ID;
    return id;
}

bool wantsChinese(int language)
{
    if (language > 0)
        return true;
    return language < 0 && QLocale::system().name().startsWith(QLatin1String("zh"), Qt::CaseInsensitive);
}

} // namespace

extern "C" const char *ModuleGetVersion()
{
    return buildId();
}

extern "C" const char *ModuleGetGit()
{
    return buildId();
}

void hmiDllInitLanguageResources()
{
    qInitResources_hmiDLL_language();
}

bool hmiDllInstallTranslator(int language)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    hmiDllInitLanguageResources();
    const QString catalogue = wantsChinese(language) ? QStringLiteral(":/hmiDLL/language/zh_CN.qm")
                                                     : QStringLiteral(":/hmiDLL/language/en_US.qm");
    QMutexLocker lock(&translatorMutex());
    QPointer<QTranslator> &slot = installedTranslator();
    // The old translator goes before the new catalogue is loaded, so after a failed load none is
    // installed and the slot is null.
    if (slot) {
        QCoreApplication::removeTranslator(slot);
        delete slot;
    }
    auto *translator = new QTranslator(app);
    if (!translator->load(catalogue)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    slot = translator;
    return true;
}
