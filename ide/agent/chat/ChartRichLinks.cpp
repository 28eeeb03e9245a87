/*
 * Opens a link clicked in a chat reply, choosing the way by its scheme: manual topic, local file
 * or web address; a link with another scheme does nothing. A manual link is first read as a page
 * with an anchor, and only when it names no HTML page is it looked up through IdeManual. A file
 * link is reduced to its canonical path and compared with the allowed roots before anything is
 * opened. The user hears by message box of a missing topic, a missing file or a refused path, and
 * is asked before a web address opens. No state is kept between calls.
 */
#include "ChartRichRenderer.h"

#include <app/LocalHelpLauncher.h>
#include <foundation/files/ConfinedPath.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include <algorithm>

namespace ChartRichRenderer {

namespace {

// Free functions have no tr() of their own, so the texts here share one fixed translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("ChartRichRenderer", text);
}

// Host and path of a manual URL, both fully decoded, the path without one leading '/'.
std::pair<QString, QString> manualHostAndPath(const QUrl &url)
{
    const QString host = url.host(QUrl::FullyDecoded);
    QString path = url.path(QUrl::FullyDecoded);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    // Decoding runs once more over the already decoded path, so a link that was encoded twice
    // still resolves: "a%2520b" becomes "a%20b" and then "a b". decodedFragment() does the same
    // for the anchor.
    return {host, QUrl::fromPercentEncoding(path.toUtf8()).trimmed()};
}

// With these hosts the path alone is the target. Any other host is really the first folder of the
// page, so the callers put it back in front: host "guide" and path "intro.html" give
// "guide/intro.html".
bool isChunkOrCitationHost(const QString &host)
{
    return host.isEmpty() || host == QLatin1String("chunk") || host == QLatin1String("citation");
}

QString decodedFragment(const QUrl &url)
{
    return QUrl::fromPercentEncoding(url.fragment(QUrl::FullyDecoded).toUtf8()).trimmed();
}

// The page loses everything from the first '#', but an anchor the caller already has wins:
// "a.html#x" gives "x" only when the anchor came in empty.
void splitPageAnchor(QString &page, QString &anchor)
{
    const int hash = page.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return;
    if (anchor.isEmpty())
        anchor = page.mid(hash + 1);
    page.truncate(hash);
}

// QUrl folds a host to lower case, the manual's folders keep theirs: the
// first segment of a page is matched against the installed folders.
QString withInstalledFolderCase(const QString &page)
{
    const int slash = page.indexOf(QLatin1Char('/'));
    // Without a folder in front of the first slash there is nothing to match.
    if (slash <= 0)
        return page;
    const QString first = page.left(slash);
    const QDir root(LocalHelpLauncher::documentationRoot());
    // The folders sit two levels down, below one folder per language. The first match in any
    // language is taken, and without a match the page goes on unchanged.
    for (const QString &language : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString &folder : QDir(root.filePath(language)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (folder.compare(first, Qt::CaseInsensitive) == 0)
                return folder + page.mid(slash);
        }
    }
    return page;
}

void openManualLink(QWidget *parent, const QUrl &url)
{
    QString page;
    QString anchor;
    // A link that names its page needs no lookup. Its first folder may come from the host and so
    // be in lower case, hence the case repair on this path.
    if (parseManualUrl(url, &page, &anchor)) {
        LocalHelpLauncher::openTopic(parent, withInstalledFolderCase(page), anchor);
        return;
    }
    const ManualHit hit = lookupManualTarget(url);
    // An empty chunk_id is how a lookup reports that nothing was found.
    if (hit.chunk_id.isEmpty()) {
        QMessageBox::warning(parent, QCoreApplication::translate("LocalHelpLauncher", "Help"),
                             tr("Unable to open this manual topic. The referenced section was not found."),
                             QMessageBox::Ok);
        return;
    }
    // The citation stands in when the hit has no page path. Either may carry its own '#', which is
    // split off before the topic is opened; an anchor in the hit takes precedence.
    page = hit.html_path.trimmed().isEmpty() ? hit.citation.trimmed() : hit.html_path.trimmed();
    anchor = hit.anchor.trimmed();
    splitPageAnchor(page, anchor);
    LocalHelpLauncher::openTopic(parent, page, anchor);
}

// The allowed folder itself may be opened as well as what lies inside it.
bool isInside(const QString &canonical, const QString &allowed)
{
    return !canonical.isEmpty()
           && (canonical == QFileInfo(allowed).canonicalFilePath() || isInsideFolder(allowed, canonical));
}

// Either sign is enough: the execute permission or a suffix from the list. Only the last suffix
// counts, in any case, so "setup.tar.SH" is tested as "sh".
bool looksExecutable(const QFileInfo &file)
{
    static const QStringList suffixes{
        QStringLiteral("sh"),  QStringLiteral("bash"), QStringLiteral("run"), QStringLiteral("bin"),
        QStringLiteral("exe"), QStringLiteral("com"),  QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("msi"), QStringLiteral("ps1"),  QStringLiteral("vbs"), QStringLiteral("js"),
        QStringLiteral("jar"), QStringLiteral("py"),   QStringLiteral("pl"),  QStringLiteral("desktop"),
        QStringLiteral("appimage"), QStringLiteral("so"), QStringLiteral("dll"), QStringLiteral("scr"),
        QStringLiteral("lnk")};
    return file.isExecutable() || suffixes.contains(file.suffix().toLower());
}

void openFileLink(QWidget *parent, const QUrl &url, const RichLinkScope &scope)
{
    const QString path = url.toLocalFile();
    const QFileInfo file(path);
    // The canonical path has links and ".." resolved, so the folder check below sees the real
    // location. It is empty when the file does not exist.
    const QString canonical = file.canonicalFilePath();
    if (path.isEmpty() || canonical.isEmpty()) {
        QMessageBox::warning(parent, tr("Open link"), tr("The linked file does not exist:\n%1").arg(path),
                             QMessageBox::Ok);
        return;
    }
    QStringList allowed = scope.allowedPaths;
    allowed << LocalHelpLauncher::documentationRoot() << IdeManual::documentationFolders();
    // Blank entries are skipped, so a folder that is not set does not count as a root.
    const bool inside = std::any_of(allowed.cbegin(), allowed.cend(), [&](const QString &root) {
        return !root.trimmed().isEmpty() && isInside(canonical, root);
    });
    if (!inside) {
        QMessageBox::warning(parent, tr("Open link"),
                             tr("This link points outside the project, the chat's attachments and the manual, "
                                "so it was not opened:\n%1")
                                 .arg(canonical),
                             QMessageBox::Ok);
        return;
    }
    // Folders are handled before the executable test: on Unix a folder normally has the execute
    // permission too, and would be answered with its parent instead of itself.
    if (file.isDir()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(canonical));
        return;
    }
    if (looksExecutable(file)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(canonical).absolutePath()));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(canonical));
}

void openWebLink(QWidget *parent, const QUrl &url)
{
    // The question shows the fully encoded address. No is the default button, so pressing Enter at
    // once opens nothing.
    const QString target = url.toString(QUrl::FullyEncoded);
    const auto answer = QMessageBox::question(parent, tr("Open link"),
                                              tr("Open this address in your browser?\n%1").arg(target),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        QDesktopServices::openUrl(url);
}

} // namespace

bool parseManualUrl(const QUrl &url, QString *page, QString *anchor)
{
    const auto [host, path] = manualHostAndPath(url);
    QString p = isChunkOrCitationHost(host) ? path : (path.isEmpty() ? host : host + QLatin1Char('/') + path);
    QString a = decodedFragment(url);
    // A '#' written as %23 is decoded into the path and not into the fragment, so it is split off
    // here.
    splitPageAnchor(p, a);
    if (!p.contains(QLatin1String(".html"), Qt::CaseInsensitive))
        return false;
    if (page)
        *page = p;
    if (anchor)
        *anchor = a;
    return true;
}

ManualHit lookupManualTarget(const QUrl &url)
{
    const auto [host, path] = manualHostAndPath(url);
    // A chunk id that is not found falls through, and the same path is then tried as a citation.
    if (host == QLatin1String("chunk") && !path.isEmpty()) {
        const ManualHit hit = IdeManual::readByChunkId(path);
        if (!hit.chunk_id.isEmpty())
            return hit;
    }
    QString key = isChunkOrCitationHost(host) ? path : (path.isEmpty() ? host : host + QLatin1Char('/') + path);
    const QString fragment = decodedFragment(url);
    // The fragment goes back into the key, "guide/a" and "s" becoming "guide/a#s", unless the path
    // already brought a '#'.
    if (!fragment.isEmpty() && !key.contains(QLatin1Char('#')))
        key += QLatin1Char('#') + fragment;
    return IdeManual::readByCitation(key);
}

void openRichLink(QWidget *parent, const QUrl &url, const RichLinkScope &scope)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("manual"))
        openManualLink(parent, url);
    else if (scheme == QLatin1String("file"))
        openFileLink(parent, url, scope);
    else if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        openWebLink(parent, url);
}

} // namespace ChartRichRenderer
