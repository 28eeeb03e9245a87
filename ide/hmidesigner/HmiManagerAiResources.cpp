// The AI assistant's resource operations: write a file, replace text inside
// an SVG, delete a file and rename one with the widgets that use it.
// Delete and rename change the file map; the next save changes the disk.
#include "HmiManagerFrame.h"

#include "HmiAiFacade.h"
#include "HmiRenameEverywhere.h"
#include "HmiScreenEditor.h"

#include <agent/base/ToolPaths.h>
#include <agent/base/AiOutcome.h>
#include <tavrel/paint/HmiPaintHelpers.h>

#include <QFileInfo>
#include <QTimer>

namespace {

// Takes the text after the last dot, without the dot: "pump.v2.png" gives "png". A name with no
// dot, or with nothing after its last one, gives an empty suffix.
QString suffixOf(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.mid(dot + 1) : QString();
}

} // namespace

// Runs after a write or a delete has changed the stored resources, so the resources page and the
// open canvases show the new state. A refused call returns before it.
void HmiManagerFrame::afterResourceChange()
{
    refreshResourcesPage();
    rebuildEditorCanvases();
}

// The one road by which resource bytes are stored here: aiEditResource and aiWriteSvgContent end
// in it, so their results pass the same checks. The three out pointers may be null, and created is
// set only on success.
bool HmiManagerFrame::aiWriteResource(const QString &path, const QByteArray &bytes, bool *created, QString *errorCode,
                                      QString *message)
{
    auto refuse = [&](const char *code, const QString &text) {
        if (errorCode)
            *errorCode = QLatin1String(code);
        if (message)
            *message = text;
        return false;
    };
    if (contentUnread())
        return refuse("read_only", readOnlyText());
    // Backslashes become slashes before the prefix is compared, so "resources\pump.png" is taken
    // as "resources/pump.png". The prefix itself must match in case.
    const QString key = QString(path.trimmed()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // mid(10) cuts the ten characters of "resources/", leaving the bare file name for the name
    // check. Empty bytes are refused under the same code.
    if (!key.startsWith(QLatin1String("resources/")) || !AgentV2Util::isValidHmiResourceName(key.mid(10)) ||
        bytes.isEmpty())
        return refuse("invalid_resource",
                      tr("Resource path must be resources/<file> with a png, jpg, jpeg, bmp, gif, or svg name."));
    QString reason;
    // Only names ending in .svg, in either case, are looked into; photo bytes pass on unexamined.
    // The reason is put into the message when the check gives one.
    if (key.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) && !hmiSceneSvgIsSafe(bytes, &reason))
        return refuse("unsafe_svg", reason.isEmpty() ? tr("This SVG is not allowed.")
                                                     : tr("This SVG is not allowed: %1").arg(reason));
    // Asked before the write, because afterwards a new file could no longer be told from a
    // replaced one.
    const bool existed = store.assets().contains(key);
    if (!writeResourceFile(key, bytes))
        return refuse("import_failed", tr("Could not store the resource."));
    if (created)
        *created = !existed;
    afterResourceChange();
    return true;
}

// Edits a decoded copy of the SVG and hands the whole new text to aiWriteResource, so the stored
// file stays as it was until every check there has passed.
AiFramePatchResult HmiManagerFrame::aiEditResource(const QString &path, const QString &oldString,
                                                   const QString &newString, bool replaceAll)
{
    if (contentUnread())
        return AiOutcome::failure(QStringLiteral("read_only"), readOnlyText()).to<AiFramePatchResult>();
    AiFramePatchResult result;
    const HmiResourcePath resource = hmiParseResourcePath(path);
    // Fills the shared result and returns a copy of it, so each check can refuse in one return
    // statement.
    auto refuse = [&result](const char *code, const QString &message, const QString &hint = QString()) {
        AiOutcome::failure(QLatin1String(code), message, hint).fill(result);
        return result;
    };
    if (!resource.valid || resource.isFolder || !resource.relPath.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        return refuse("ai_patch_not_supported", tr("StrReplace on HMI resources applies only to an SVG file path."),
                      tr("Write replaces a photo. Upsert edits screen widgets."));
    // Must come before the count below: an empty string is found at every position and has size 0,
    // so that loop would never move on.
    if (oldString.isEmpty())
        return refuse("missing_required_params", tr("old_string is required."));
    if (!store.assets().contains(resource.relPath))
        return refuse("not_found", tr("Resource %1 does not exist.").arg(resource.relPath));
    QString text = QString::fromUtf8(store.assets().value(resource.relPath));
    int count = 0;
    // Steps past each whole match, so overlapping ones are not counted: "aa" in "aaaa" counts 2.
    // QString::replace goes the same way, so the count is also the number of replacements made.
    for (int at = text.indexOf(oldString); at >= 0; at = text.indexOf(oldString, at + oldString.size()))
        ++count;
    if (count == 0)
        return refuse("old_string_not_found", tr("old_string was not found in %1.").arg(resource.relPath),
                      tr("Read this resource path and retry from that SVG text."));
    if (count > 1 && !replaceAll)
        return refuse("old_string_not_unique",
                      tr("old_string matched %1 times. Pass replace_all=true or a longer span.").arg(count));
    // At least one match is certain here, so the indexOf of the single replacement cannot give -1.
    if (replaceAll)
        text.replace(oldString, newString);
    else
        text.replace(text.indexOf(oldString), oldString.size(), newString);
    QString code;
    QString message;
    // The write can still refuse after a good match. For example, an old_string that spans the
    // whole file with an empty new_string leaves no bytes, which comes back as invalid_resource.
    // No created flag is asked for, since the file is known to exist.
    if (!aiWriteResource(resource.relPath, text.toUtf8(), nullptr, &code, &message)) {
        AiOutcome::failure(code, message).fill(result);
        return result;
    }
    result.ok = true;
    result.replacements = replaceAll ? count : 1;
    result.details.insert(QStringLiteral("src"), resource.relPath);
    return result;
}

// Deletes a file even while widgets still show it: being used is reported, not refused. The caller
// gets the users and has to change those widgets itself.
AiFrameDeleteResult HmiManagerFrame::aiDeleteResource(const QString &path)
{
    if (contentUnread())
        return AiOutcome::failure(QStringLiteral("read_only"), readOnlyText()).to<AiFrameDeleteResult>();
    AiFrameDeleteResult result;
    const HmiResourcePath resource = hmiParseResourcePath(path);
    if (!resource.valid || resource.isFolder) {
        result.errorCode = QStringLiteral("invalid_resource");
        result.errorMessage = tr("Delete a resource file, for example %1/resources/pump.png.").arg(hmiRootDir());
        return result;
    }
    if (!store.assets().contains(resource.relPath)) {
        result.errorCode = QStringLiteral("not_found");
        result.errorMessage = tr("Resource %1 does not exist.").arg(resource.relPath);
        return result;
    }
    // The users are gathered while the file is still there, before anything is removed.
    const QStringList users = HmiPictureCommands(store).users(resource.relPath);
    if (!removeResourceFile(resource.relPath)) {
        result.errorCode = QStringLiteral("delete_failed");
        result.errorMessage = tr("Could not delete %1.").arg(resource.relPath);
        return result;
    }
    result.ok = result.deleted = true;
    result.details.insert(QStringLiteral("src"), resource.relPath);
    if (!users.isEmpty()) {
        result.hint = tr("This file was still referenced. Upsert those widgets so props.src no longer points at %1.")
                          .arg(resource.relPath);
        result.details.insert(QStringLiteral("used_by"), QJsonArray::fromStringList(users));
        result.details.insert(QStringLiteral("hint"), result.hint);
    }
    afterResourceChange();
    return result;
}

// Settles the new name completely, then looks both paths up in the store, and only then changes
// anything through hmiRenameEverywhere. Every refusal before that call leaves the project
// untouched.
AiFrameRenameResult HmiManagerFrame::aiRenameResource(const QString &path, const QString &requestedName)
{
    if (contentUnread())
        return AiOutcome::failure(QStringLiteral("read_only"), readOnlyText()).to<AiFrameRenameResult>();
    AiFrameRenameResult result;
    auto refuse = [&result](const char *code, const QString &message) {
        AiOutcome::failure(QLatin1String(code), message).fill(result);
        return result;
    };
    const HmiResourcePath resource = hmiParseResourcePath(path);
    if (!resource.valid || resource.isFolder)
        return refuse("invalid_resource", tr("Rename a resource file, not the resources folder."));
    QString name = QString(requestedName.trimmed()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The resources' own folder may be named; another folder part (a "../") would be a move, never done under
    // another name than the one asked for.
    if (name.startsWith(QLatin1String("resources/"), Qt::CaseInsensitive))
        name = name.mid(int(qstrlen("resources/")));
    // Runs after the leading "resources/" is cut, so "resources/tank.png" passes as "tank.png"
    // while "resources/../tank.png" still holds a slash and is refused.
    if (name.contains(QLatin1Char('/')))
        return refuse("invalid_name", tr("new_name is a file name in resources/, such as pump.png: it names no other "
                                         "folder."));
    const QString oldSuffix = suffixOf(resource.fileName);
    // A name without a dot takes the old extension: renaming pump.png to "tank" gives "tank.png".
    // A name with a dot is left alone, so "tank.v2" gets nothing added and is refused below.
    if (!name.contains(QLatin1Char('.')) && !oldSuffix.isEmpty())
        name += QLatin1Char('.') + oldSuffix;
    if (!AgentV2Util::isValidHmiResourceName(name))
        return refuse("invalid_name", tr("new_name must be a file name such as pump.png or tank.svg."));
    // Only the case of the extension may change: pump.png may become tank.PNG, but not tank.jpg.
    if (suffixOf(name).compare(oldSuffix, Qt::CaseInsensitive) != 0)
        return refuse("invalid_name", tr("Keep the file extension. new_name may omit it."));
    const QString newPath = QStringLiteral("resources/") + name;
    // Compared without case, so changing only the case of a name, as from Pump.png to pump.png,
    // counts as no rename.
    if (newPath.compare(resource.relPath, Qt::CaseInsensitive) == 0)
        return refuse("invalid_name", tr("new_name is the same as the current file name."));
    if (!store.assets().contains(resource.relPath))
        return refuse("not_found", tr("Resource %1 does not exist.").arg(resource.relPath));
    if (store.assets().contains(newPath))
        return refuse("already_exists", tr("Resource %1 already exists.").arg(newPath));
    // The file and every element that shows it, as one step of the project the user may undo.
    const HmiRenameResult renamed = hmiRenameEverywhere(this, {HmiRename::Of::Resource, resource.relPath, newPath});
    if (!renamed.refusal.isEmpty())
        return refuse("rename_refused", renamed.refusal);
    const int references = renamed.references;
    result.ok = true;
    // These two paths start with the HMI root, while src and old_src below stay relative to it, in
    // the form the asset map uses as its keys.
    result.newPath = hmiRootDir() + QLatin1Char('/') + newPath;
    result.oldPath = hmiRootDir() + QLatin1Char('/') + resource.relPath;
    result.details.insert(QStringLiteral("src"), newPath);
    result.details.insert(QStringLiteral("old_src"), resource.relPath);
    result.details.insert(QStringLiteral("refs_updated"), references);
    return result;
}
