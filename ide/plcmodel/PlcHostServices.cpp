/*
 * Holds three replaceable callbacks in one process-wide record and forwards the static calls to
 * them. With no callback installed, a lookup gives an empty string, a notice goes to the log and
 * the flag reads false.
 */
#include "PlcHostServices.h"

#include <QtDebug>

namespace {

struct Hooks
{
    PlcHostServices::DescriptionLocator locator;
    PlcHostServices::Notifier notifier;
    PlcHostServices::Flag nameRemark;
};

Hooks &hooks()
{
    // Built on the first call, so a setter also works during static initialisation.
    static Hooks h;
    return h;
}

} // namespace

void PlcHostServices::setDescriptionLocator(DescriptionLocator locator)
{
    hooks().locator = std::move(locator);
}

void PlcHostServices::setNotifier(Notifier notifier)
{
    hooks().notifier = std::move(notifier);
}

void PlcHostServices::setNameRemark(Flag flag)
{
    hooks().nameRemark = std::move(flag);
}

void PlcHostServices::reset()
{
    // A default Hooks holds empty functions, which the callers below test for.
    hooks() = Hooks();
}

QString PlcHostServices::descriptionFile(const QString &family, const QString &type)
{
    return hooks().locator ? hooks().locator(family, type) : QString();
}

void PlcHostServices::notify(const QString &title, const QString &text)
{
    if (hooks().notifier)
        hooks().notifier(title, text);
    else
        qWarning().noquote() << title << ":" << text;
}

bool PlcHostServices::nameRemark()
{
    return hooks().nameRemark && hooks().nameRemark();
}
