#include "ProgramEditorFrame.h"

#include <app/ArchiveContainer.h>
#include <foundation/files/FileFolder.h>
#include <foundation/files/ConfinedPath.h>
#include <foundation/files/FileBytes.h>
#include <foundation/files/LinkFreeFile.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <foundation/xml/DomReader.h>
#include <foundation/xml/DomWriter.h>

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QTemporaryDir>

#include <algorithm>

namespace {

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// No file a block's editors read from a folder is larger: far beyond any program a PLC holds, and the
// editors hold a block's text whole.
constexpr qint64 kMostBlockFileBytes = qint64(16) << 20;

int intAttribute(const QDomElement &root, const char *name, int fallback)
{
    bool ok = false;
    const int value = root.attribute(QString::fromLatin1(name)).toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

// Why the file relative names below base is not read, or nothing: a FIFO (which an editor's open would
// wait on for ever), a device or a folder in its place, or more bytes than the bound. A file that is
// absent or unreadable is the reader's to report.
QString ProgramEditorFrame::refusedBlockFile(const QString &base, const QString &relative)
{
    switch (readRegularFile(base + relative, kMostBlockFileBytes, nullptr)) {
    case RegularFileRead::NotAFile:
        return tr("\"%1\" is not a regular file").arg(relative);
    case RegularFileRead::TooLarge:
        return tr("\"%1\" is larger than %2 MiB").arg(relative).arg(kMostBlockFileBytes >> 20);
    case RegularFileRead::Absent:
    case RegularFileRead::Unreadable:
    case RegularFileRead::Read:
        break;
    }
    return QString();
}

bool ProgramEditorFrame::writeInfoFile(const QString &baseFolder)
{
    const QString path = withSlash(baseFolder) + fullPath(true) + QStringLiteral(".info");
    // Each part of the block's path names a folder or file below the base
    // folder, so that nothing is written outside it. (A link the project
    // holds is followed on purpose.)
    const QStringList parts = fullPath(true).split(QLatin1Char('/'));
    if (!std::all_of(parts.cbegin(), parts.cend(), isPlainFileName)) {
        ModernMessageBox::warning(nullptr, tr("File Open"), tr("Can't open: %1").arg(path));
        return false;
    }
    makeDirForFile(path);
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("root"));
    root.setAttribute(QStringLiteral("IrqId"), int(irqId));
    root.setAttribute(QStringLiteral("srcFile"), srcFile);
    root.setAttribute(QStringLiteral("Language"), m_language);
    root.setAttribute(QStringLiteral("comment"), comment);
    root.setAttribute(QStringLiteral("locked"), m_locked ? QStringLiteral("1") : QStringLiteral("0"));
    if (m_deferredLoad) {
        // As the block's editor writes them: a function's return type, the page of a block's variable panel.
        root.setAttribute(QStringLiteral("FC_ReturnDataType"), fcReturnType());
        if (programType() == 3 || programType() == 4)
            root.setAttribute(QStringLiteral("varIndex"), m_deferredLoad->varIndex);
    } else if (editor()) {
        root.setAttribute(QStringLiteral("FC_ReturnDataType"), editor()->fcReturnType());
        if (editor()->hasVarPanel())
            root.setAttribute(QStringLiteral("varIndex"), editor()->varPanelIndex());
    }
    doc.appendChild(root);
    const QByteArray bytes = serializeDomDocument(doc, false);
    const bool written = isPasswordProtected() ? writeProtectedFile(path, bytes, passwordHash, publishInfoJson())
                                               : writeProtectedFile(path, bytes, QString(), QString());
    if (!written) {
        ModernMessageBox::warning(nullptr, tr("File Open"), tr("Can't open: %1").arg(path));
        return false;
    }
    return true;
}

bool ProgramEditorFrame::saveToFolder(const QString &baseFolder, bool omitUnbuilt)
{
    // Without its info file a block cannot be read back: its program file is
    // not written either, and the save counts as failed.
    if (!writeInfoFile(baseFolder))
        return false;
    const QString base = withSlash(baseFolder);
    if (m_deferredLoad) {
        if (!saveDeferredProgram(base + filePath()))
            return false;
    } else if (editor() && !editor()->save(base + filePath(), omitUnbuilt)) {
        return false;
    }
    if (!isPasswordProtected())
        return true;
    const QString key = passwordFromDigestText(passwordHash);
    if (key.isEmpty())
        return true;
    for (const QString &file : programFiles(base)) {
        if (QFileInfo::exists(file) && !encryptFileInPlace(file, key)) {
            ModernMessageBox::warning(nullptr, tr("File Open"),
                                      tr("Failed to encrypt program file: %1").arg(file));
            return false;
        }
    }
    return true;
}

// A protected block's files are enciphered anew at each write, so they never tell.
std::optional<QMap<QString, QByteArray>> ProgramEditorFrame::filesAsSaved(const QString &scratchFolder)
{
    if (isPasswordProtected() || !author.isEmpty() || !publish.isEmpty() || publishDate.isValid())
        return std::nullopt;
    const QString written = withSlash(scratchFolder);
    HeldScratchFiles held;
    {
        const ScratchWriteScope scope(scratchFolder, &held);
        const ScratchWriteHold hold;
        if (!saveToFolder(written, false))
            return std::nullopt;
    }
    QHash<QString, QByteArray> wrote;
    // A file written empty is written all the same.
    for (const auto &[path, bytes] : held.files())
        wrote.insert(path.mid(written.size()), bytes.isNull() ? QByteArray("") : bytes);
    const QString stem = collapsePath(fullPath(true));
    QMap<QString, QByteArray> files;
    for (const QString &file : {fullPath(true) + QStringLiteral(".info"), filePath(), stem + QStringLiteral("_var.xml"),
                                stem + QStringLiteral("_var.st")}) {
        QByteArray bytes;
        // A file the save wrote in place rather than held.
        if (!wrote.contains(file) && readRegularFile(written + file, kMostBlockFileBytes, &bytes) == RegularFileRead::Read)
            wrote.insert(file, bytes.isNull() ? QByteArray("") : bytes);
        files.insert(file, wrote.value(file));
    }
    return files;
}

bool ProgramEditorFrame::folderHoldsFiles(const QString &baseFolder, const QMap<QString, QByteArray> &files)
{
    const QString base = withSlash(baseFolder);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QByteArray bytes;
        switch (readRegularFile(base + it.key(), kMostBlockFileBytes, &bytes)) {
        case RegularFileRead::Absent:
            if (!it.value().isNull())
                return false;
            break;
        case RegularFileRead::Read:
            if (it.value().isNull() || it.value() != bytes)
                return false;
            break;
        case RegularFileRead::NotAFile:
        case RegularFileRead::TooLarge:
        case RegularFileRead::Unreadable:
            return false;
        }
    }
    return true;
}

// The program file of a block whose editor is put off: as it was read, or as a write of its text, a rename or
// a change of its return type left it, which each wrote as the editor would.
bool ProgramEditorFrame::saveDeferredProgram(const QString &path) const
{
    makeDirForFile(path);
    if (writeFileBytes(path, m_deferredLoad->program))
        return true;
    ModernMessageBox::warning(nullptr, tr("File Open"), tr("Can't open: %1").arg(path));
    return false;
}

// A protected block's program files are deciphered into a private temporary
// folder that the editor reads from; the files in the project stay enciphered.
bool ProgramEditorFrame::openProgram(const QString &baseFolder)
{
    const QString base = withSlash(baseFolder);
    if (!m_editor)
        initializeEditor();
    if (!m_editor)
        return true;
    if (!isPasswordProtected()) {
        m_editor->open(base + filePath());
        return true;
    }
    const QString key = passwordFromDigestText(passwordHash);
    if (key.isEmpty())
        return false;
    QTemporaryDir plainCopy;
    if (!plainCopy.isValid())
        return false;
    const QString plainBase = withSlash(plainCopy.path());
    const QString baseRoot = QDir(base).absolutePath() + QLatin1Char('/');
    for (const QString &file : programFiles(base)) {
        const QString relative = file.mid(baseRoot.size());
        QByteArray bytes;
        if (!readFileBytes(file, bytes))
            return false;
        const QString target = plainBase + relative;
        makeDirForFile(target);
        if (!writeFileBytes(target, bytes) || !decryptFileInPlace(target, key))
            return false;
    }
    m_editor->open(plainBase + filePath());
    return true;
}

bool ProgramEditorFrame::loadFromFile(const QString &baseFolder, LoadFailure failure, QString *refusal)
{
    const auto fail = [failure](const QString &text) {
        if (failure == LoadFailure::Shown)
            ModernMessageBox::warning(nullptr, tr("file open"), text);
        return false;
    };
    const auto refused = [&fail, refusal](const QString &why) {
        if (refusal)
            *refusal = why;
        return fail(tr("Can't open: %1").arg(why));
    };
    const QString base = withSlash(baseFolder);
    const QString infoPath = base + fullPath(true) + QStringLiteral(".info");
    if (const QString why = refusedBlockFile(base, fullPath(true) + QStringLiteral(".info")); !why.isEmpty())
        return refused(why);
    QByteArray content;
    QString header;
    bool container = false;
    if (!readProtectedFile(infoPath, content, &header, &container))
        return fail(tr("Can't open: %1").arg(infoPath));
    if (container)
        readPublishInfo(header);
    else
        clearPublishInfo();
    QDomDocument doc;
    if (!setBoundedDomContent(doc, content))
        return fail(tr("Can't open: %1").arg(infoPath));
    const QDomElement root = doc.documentElement();
    irqId = qint16(intAttribute(root, "IrqId", 0));
    srcFile = root.attribute(QStringLiteral("srcFile"));
    m_language = intAttribute(root, "Language", 0);
    comment = root.attribute(QStringLiteral("comment"));
    const int fcReturn = intAttribute(root, "FC_ReturnDataType", 0);
    const int varIndex = intAttribute(root, "varIndex", 0);

    // The files the editors open, named by the language the info file gives.
    const QString stem = collapsePath(fullPath(true));
    for (const QString &file : {filePath(), stem + QStringLiteral("_var.xml"), stem + QStringLiteral("_var.st")}) {
        if (const QString why = refusedBlockFile(base, file); !why.isEmpty())
            return refused(why);
    }
    m_locked = root.attribute(QStringLiteral("locked")) == QLatin1String("1");
    // An ST block without an editor gets it at its first use, so that an open of many blocks builds none.
    // Its one program file is read now: the folder read from may be gone by then (a protected project's
    // unpacked copy, a scratch folder). The other editors tell of a damaged file at the open, and a
    // protected block's files are deciphered now, to tell at the open when they cannot be.
    QByteArray program;
    if (!m_editor && m_language == 1 && !isPasswordProtected()
        && readRegularFile(base + filePath(), kMostBlockFileBytes, &program) == RegularFileRead::Read) {
        m_deferredContent.reset();
        m_deferredLoad = DeferredLoad{program, fcReturn, varIndex};
        // Read now, its calls parsed on a worker meanwhile: the first showing of a block asks every block for them.
        (void)deferredContent();
        return true;
    }
    if (!openProgram(baseFolder))
        return fail(tr("Failed to decrypt encrypted program files."));
    if (m_editor)
        applyInfo(fcReturn, varIndex);
    return true;
}

ProgramEditorFrame *ProgramEditorFrame::copyBlock() const
{
    auto *copy = new ProgramEditorFrame(m_plc, m_projectMag, programType());
    QTemporaryDir folder;
    if (!folder.isValid()) {
        delete copy;
        return nullptr;
    }
    const_cast<ProgramEditorFrame *>(this)->saveToFolder(folder.path(), false);
    copy->setFolderPath(m_folderPath);
    copy->setNameAndTitle(m_name, m_name);
    copy->loadFromFile(folder.path());
    copy->setFolderPath(QString());
    copy->setNameAndTitle(m_name, m_name);
    return copy;
}
