/*
 * Finds pages of the installed manuals and opens them with the desktop's own viewer. A topic is
 * first reduced to a relative path and an anchor, then looked up under the documentation root by
 * language and manual, and the page found is passed to openFile. The two manuals' home pages skip
 * the lookup and go by a fixed path. Failures to find or open a page are shown to the user in a
 * message box, and the open functions then return false.
 */
#include "LocalHelpLauncher.h"

#include "Global.h"

#include <foundation/files/ConfinedPath.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>
#include <QUrl>

namespace {

QString &rootOverride()
{
    // The folder set here replaces the default root for the whole process; while it is empty the
    // default applies.
    static QString folder;
    return folder;
}

const QStringList &helpTopicPrefixes()
{
    static const QStringList prefixes = [] {
        QStringList list;
        const char *const manuals[] = {"Software_Manual/", "Hardware_Manual/"};
        const char *const languages[] = {"CN/", "ENG/", "EN/"};
        for (const char *base : {"documentation/", ""}) {
            // Order matters, because normalizeTopic removes only the first prefix that matches.
            // The language with its manual comes before the language alone; otherwise
            // ENG/Software_Manual/ would lose only its ENG/ part.
            for (const char *manual : manuals)
                for (const char *language : languages)
                    list.append(QLatin1String(base) + QLatin1String(language) + QLatin1String(manual));
            for (const char *language : languages)
                list.append(QLatin1String(base) + QLatin1String(language));
        }
        return list;
    }();
    return prefixes;
}

QString tr(const char *text)
{
    // These are free functions without a QObject class, so the translation context is named by
    // hand and has to match the one in the translation files.
    return QCoreApplication::translate("LocalHelpLauncher", text);
}

void warn(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, tr("Help"), text, QMessageBox::Ok);
}

// A page may be opened only when it is an HTML file inside the documentation folder.
bool isDocumentationPage(const QString &path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    // The suffix is compared in lower case, so .HTML passes; a folder with such a name does not,
    // as it is no file.
    if (!info.isFile() || (suffix != QLatin1String("htm") && suffix != QLatin1String("html")))
        return false;
    return isInsideFolder(LocalHelpLauncher::documentationRoot(), path);
}

// No manual ships with the program: where none is installed the user is told so and where a site puts its own.
bool openHomePage(QWidget *parent, const QString &path)
{
    if (!QFileInfo(path).isFile()) {
        warn(parent, tr("No manual is installed. Its home page is looked for at:\n%1\nA manual installed there "
                        "opens from the Help menu.")
                         .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return LocalHelpLauncher::openFile(parent, path, QString());
}

} // namespace

namespace LocalHelpLauncher {

QString documentationLanguage()
{
    // The parameter is read at each call, so a changed language counts from the next lookup. 0
    // means ENG and other numbers CN; a value that is no number converts to 0.
    return Global::instance()->params.value(QStringLiteral("LANGUAGE")).toInt() == 0 ? QStringLiteral("ENG")
                                                                                      : QStringLiteral("CN");
}

QString documentationRoot()
{
    if (!rootOverride().isEmpty())
        return rootOverride();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("documentation"));
}

void setDocumentationRoot(const QString &folder)
{
    rootOverride() = folder;
}

// Only builds the path, without looking whether the page exists. Unlike resolveTopic it does not
// fall back to the other language.
QString homePagePath(bool hardware)
{
    return documentationRoot() + QLatin1Char('/') + documentationLanguage() + QLatin1Char('/')
           + (hardware ? QStringLiteral("Hardware_Manual") : QStringLiteral("Software_Manual"))
           + QStringLiteral("/Home_Page.html");
}

// Reduces a topic to a path below the language folder:
// documentation\ENG\Software_Manual\Axis.html#Setup gives Axis.html and the anchor Setup.
QString normalizeTopic(const QString &topic, QString *anchor)
{
    QString text = topic.trimmed();
    // The prefixes are written with forward slashes, so this has to come before they are compared.
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int hash = text.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        // An anchor the caller already holds wins over the one in the topic, which is cut off in
        // either case.
        if (anchor && anchor->isEmpty())
            *anchor = text.mid(hash + 1);
        text.truncate(hash);
    }
    for (const QString &prefix : helpTopicPrefixes()) {
        if (text.startsWith(prefix, Qt::CaseInsensitive)) {
            text = text.mid(prefix.size());
            break;
        }
    }
    while (text.startsWith(QLatin1Char('/')))
        text.remove(0, 1);
    return text;
}

QString resolveTopic(const QString &topic, QString *anchor)
{
    const QString normalized = normalizeTopic(topic, anchor);
    if (normalized.isEmpty())
        return QString();
    const QString current = documentationLanguage();
    // The current language is tried with all candidates before the other one, so a page missing
    // from one translation still opens in the other.
    const QStringList languages{current, current == QLatin1String("CN") ? QStringLiteral("ENG") : QStringLiteral("CN")};
    // A topic with a folder is taken as it stands; a bare file name is looked for in the software
    // manual first, then in the hardware manual.
    const QStringList candidates = normalized.contains(QLatin1Char('/'))
                                       ? QStringList{normalized}
                                       : QStringList{QStringLiteral("Software_Manual/") + normalized,
                                                     QStringLiteral("Hardware_Manual/") + normalized};
    for (const QString &language : languages) {
        for (const QString &candidate : candidates) {
            const QString path = documentationRoot() + QLatin1Char('/') + language + QLatin1Char('/') + candidate;
            if (isDocumentationPage(path))
                return QFileInfo(path).canonicalFilePath();
        }
    }
    return QString();
}

bool openFile(QWidget *parent, const QString &path, const QString &anchor)
{
    // The page is checked here again, because a caller can pass a path that did not come from
    // resolveTopic.
    if (!path.isEmpty() && isDocumentationPage(path)) {
        QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        // The anchor is set as the URL's fragment; added to the path, its # would be taken for
        // part of the file name.
        if (!anchor.trimmed().isEmpty())
            url.setFragment(anchor.trimmed());
        if (QDesktopServices::openUrl(url))
            return true;
    }
    warn(parent, tr("Failed to open help documentation:\n%1").arg(path.isEmpty() ? tr("(empty path)") : path));
    return false;
}

bool openTopic(QWidget *parent, const QString &topic, const QString &anchor)
{
    // The copy goes in with the caller's anchor and, if that is empty, comes back with the topic's
    // own.
    QString fragment = anchor.trimmed();
    const QString path = resolveTopic(topic, &fragment);
    if (path.isEmpty()) {
        warn(parent, tr("Unable to locate this topic in the help documentation."));
        return false;
    }
    return openFile(parent, path, fragment);
}

bool openSoftwareManual(QWidget *parent)
{
    return openHomePage(parent, homePagePath(false));
}

bool openHardwareManual(QWidget *parent)
{
    return openHomePage(parent, homePagePath(true));
}

} // namespace LocalHelpLauncher
