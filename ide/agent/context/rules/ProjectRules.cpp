/*
 * Collects a project's rule files into one text and fingerprints it. gatherProjectRules normalises
 * the folder, then visits two rule folders in a fixed order, each adding its files to the same
 * ProjectRules within a shared size limit. The digest comes last, over the finished text, so any
 * change to a file that reaches the text changes it.
 */
#include "ProjectRules.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace {

// The files of one rules folder, by name; empty files add nothing.
void gatherFolder(const QDir &root, const QString &relative, ProjectRules &rules, QStringList &parts)
{
    const QDir dir(root.filePath(relative));
    if (!dir.exists())
        return;
    // A link would put a file from outside the project (a key, another project's text) into what the model is sent.
    const QString inside = root.canonicalPath() + QLatin1Char('/');
    if (!dir.canonicalPath().startsWith(inside))
        return;
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.mdc"), QStringLiteral("*.md")},
                                                  QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    QStringList texts;
    // Starts from what the earlier folder already contributed, so both folders draw on one limit.
    // Separators between files are not counted here.
    int total = rules.text.toUtf8().size();
    for (const QFileInfo &info : files) {
        const QString name = relative + QLatin1Char('/') + info.fileName();
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // One byte beyond the limit is requested, so a file of exactly 16384 bytes is not reported
        // as cut while one of 16385 is.
        QByteArray bytes = file.read(ProjectRules::maxFileBytes + 1);
        const bool cut = bytes.size() > ProjectRules::maxFileBytes;
        bytes.truncate(ProjectRules::maxFileBytes);
        const QString content = QString::fromUtf8(bytes).trimmed();
        if (content.isEmpty())
            continue;
        const QString part = QLatin1Char('[') + info.fileName() + QStringLiteral("]\n") + content;
        const int size = part.toUtf8().size();
        // The name header counts too: three files "a.md", "b.md" and "c.md" of 16384 bytes make 3
        // * 16391 = 49173, above 49152, so the third is left out. The loop goes on, as a smaller
        // file may still fit.
        if (total + size > ProjectRules::maxTotalBytes) {
            rules.left.append(name);
            continue;
        }
        total += size;
        if (cut)
            rules.cut.append(name);
        rules.files.append(name);
        texts.append(part);
    }
    if (!texts.isEmpty())
        parts.append(texts.join(QStringLiteral("\n\n---\n\n")));
}

} // namespace

QString projectRulesFolderKey(const QString &folder)
{
    return folder.trimmed().isEmpty() ? QString() : QDir::cleanPath(QDir(folder.trimmed()).absolutePath());
}

ProjectRules gatherProjectRules(const QString &folder)
{
    ProjectRules rules;
    rules.folder = projectRulesFolderKey(folder);
    if (rules.folder.isEmpty())
        return rules;
    const QDir root(rules.folder);
    QStringList parts;
    for (const char *relative : {".corvid/rules", ".cursor/rules"}) {
        gatherFolder(root, QLatin1String(relative), rules, parts);
        // Rebuilt after each folder because gatherFolder measures rules.text to know how much is
        // used.
        rules.text = parts.join(QStringLiteral("\n\n===\n\n"));
    }
    if (!rules.text.isEmpty())
        rules.digest = QString::fromLatin1(QCryptographicHash::hash(rules.text.toUtf8(), QCryptographicHash::Sha256).toHex());
    return rules;
}
