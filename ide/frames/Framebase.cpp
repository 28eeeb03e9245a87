/*
 * Gives a frame its identity (owner, name, title, remark, folder) and a neutral answer to each
 * operation it may be asked for. Device and editing defaults return zero, null or nothing, while
 * the AI operations that can refuse answer with a failure carrying a code and a translated text.
 * Paths are built from the stored folder and name and pass through collapsePath, so they hold no
 * doubled slash. A derived frame overrides just what it supports.
 */
#include "Framebase.h"

#include <QCoreApplication>

#include <agent/base/AiOutcome.h>
#include <app/Global.h>
#include <plcmodel/PLC.h>

namespace {

// The refusal of an AI operation this frame does not offer.
AiOutcome aiNotSupported(const char *code, const char *text)
{
    // The text is translated when the refusal is made, in the context "AiFrameFacade"; callers
    // mark their literals with the same context, or the lookup would find no translation.
    return AiOutcome::failure(QLatin1String(code), QCoreApplication::translate("AiFrameFacade", text));
}

} // namespace

Framebase::Framebase(PLC *ownerPlc, QWidget *parent)
    : QWidget(parent), m_ownerPlc(ownerPlc)
{
    // The folder starts as the owner's name and is not tied to it afterwards: setOwnerPlc leaves
    // it alone, so a frame that changes its PLC also needs setFolderPath.
    m_frameFolder = collapsePath(ownerPlc ? ownerPlc->name : QStringLiteral("GLOBAL"));
}

Framebase::~Framebase() = default;

PLC *Framebase::ownerPlc() const
{
    return m_ownerPlc.data();
}

void Framebase::setOwnerPlc(PLC *plc)
{
    m_ownerPlc = plc;
}

QString Framebase::collapsePath(const QString &path)
{
    QString text = path;
    // One pass is not enough for longer runs: "a////b" becomes "a//b" first and "a/b" on the
    // second pass.
    while (text.contains(QLatin1String("//")))
        text.replace(QLatin1String("//"), QLatin1String("/"));
    return text;
}

PLC_Project *Framebase::ownerProject() const
{
    return m_ownerPlc ? m_ownerPlc->projectPlc() : nullptr;
}

QString Framebase::compile(bool *error, PLC_Project *, int)
{
    // Callers may pass null when they don't need the flag; otherwise it is cleared, so a frame
    // with nothing to compile counts as a success.
    if (error)
        *error = false;
    return QString(QLatin1String(""));
}

int Framebase::uploadFromDevice() { return 0; }
int Framebase::downloadToDevice() { return 0; }
int Framebase::prepareDownloadData() { return 0; }
int Framebase::queryDeviceFile() { return 0; }
void Framebase::applyUploadedData() {}
void Framebase::reloadDeviceData() {}
void Framebase::releaseResources() {}
void Framebase::setMonitor(bool) {}
void Framebase::open(QDomElement &) {}
void Framebase::save(QDomDocument *, QDomElement *) {}
void Framebase::copy() {}
void Framebase::paste() {}
void Framebase::cut() {}
void Framebase::print() {}
void Framebase::deleteItem() {}
void Framebase::refreshMonitorView(const std::vector<PLC_VAR_PTR> *) {}
void Framebase::collectMonitorVars(std::vector<PLC_VAR_PTR> &) {}
QWidget *Framebase::createDownloadOptionsWidget(QWidget *) { return nullptr; }
bool Framebase::isDownloadable() const { return m_downloadable; }
QString Framebase::protocolName() const { return m_kindText.toUpper(); }
bool Framebase::isPasswordProtected() const { return false; }

QString Framebase::displayPath() const
{
    return fullPath(false).trimmed() + QLatin1Char('/') + displayName();
}

void Framebase::setFolderPath(const QString &path)
{
    m_frameFolder = collapsePath(path);
}

QString Framebase::fullPath(bool withName) const
{
    // Collapsing after the join covers a folder that ends in a slash: "A/" and "B" give "A//B",
    // then "A/B".
    return collapsePath(withName ? m_frameFolder + QLatin1Char('/') + m_frameName : m_frameFolder);
}

void Framebase::onActive(bool) {}
void Framebase::onModyfiyTreeName(QTreeWidgetItem *) {}
void Framebase::showFrame(const QString &) {}
QString Framebase::name() const { return m_frameName; }
QString Framebase::title() const { return m_frameTitle; }

void Framebase::setNameAndTitle(const QString &name, const QString &title)
{
    m_frameName = name;
    m_frameTitle = title;
}

QWidget *Framebase::paletteWidget() const { return nullptr; }
QString Framebase::cursorPositionText() const { return QString(); }
QString Framebase::statusInfoText() const { return QString(); }

QString Framebase::displayName() const
{
    return shownName(title(), m_remark);
}

QString Framebase::shownName(const QString &title, const QString &remark)
{
    // The setting is read on each call, so a change shows the next time a name is asked for. Title
    // "Pump" with remark "north" gives "Pump(north)".
    const bool showRemark = Global::instance()->params.value(QStringLiteral("NAME_REMARK")).toBool();
    if (showRemark && !remark.isEmpty())
        return title + QLatin1Char('(') + remark + QLatin1Char(')');
    return title;
}

QString Framebase::auxText() const { return QString(QLatin1String("")); }

AiFrameCapabilities Framebase::aiCapabilities() const
{
    return AiFrameCapabilities();
}

AiFrameReadResult Framebase::aiReadContent(int, int, const AiFrameContext &)
{
    return aiNotSupported("ai_read_not_supported",
                          QT_TRANSLATE_NOOP("AiFrameFacade", "This frame does not support AI read"))
        .to<AiFrameReadResult>();
}

AiFrameWriteResult Framebase::aiImportEds(const QString &, const AiFrameContext &context)
{
    // The qualified call skips virtual dispatch: a frame that overrides aiWriteContent still
    // refuses an import here, instead of having its content overwritten with the empty string.
    return Framebase::aiWriteContent(QString(), context);
}

AiFrameWriteResult Framebase::aiUnloadEds(const QString &, const AiFrameContext &context)
{
    return Framebase::aiWriteContent(QString(), context);
}

AiFrameReadResult Framebase::aiListEds(const QString &, const AiFrameContext &context)
{
    // Qualified for the same reason: a frame with readable content must not return that content as
    // an EDS list.
    return Framebase::aiReadContent(1, 0, context);
}

QString Framebase::aiContentText(const AiFrameContext &context)
{
    // This call is virtual, unlike the EDS defaults, so a frame that overrides aiReadContent gets
    // its content text without overriding this method too.
    const AiFrameReadResult read = aiReadContent(1, 0, context);
    return read.ok ? read.content : QString();
}

AiFramePatchResult Framebase::aiApplyContentPatch(const QJsonObject &, const AiFrameContext &)
{
    return aiNotSupported("ai_patch_not_supported",
                          QT_TRANSLATE_NOOP("AiFrameFacade", "This frame does not support AI patch"))
        .to<AiFramePatchResult>();
}

AiFrameDeleteResult Framebase::aiDeleteFrame(ProjectMag *)
{
    return aiNotSupported("ai_delete_not_supported",
                          QT_TRANSLATE_NOOP("AiFrameFacade", "This frame does not support AI delete"))
        .to<AiFrameDeleteResult>();
}

AiFrameLintResult Framebase::aiCollectDiagnostics(ProjectMag *, bool, const AiFrameContext &)
{
    return aiNotSupported("ai_lint_not_supported",
                          QT_TRANSLATE_NOOP("AiFrameFacade", "This frame does not support AI lint"))
        .to<AiFrameLintResult>();
}

AiFrameWriteResult Framebase::aiWriteContent(const QString &, const AiFrameContext &)
{
    return aiNotSupported("ai_write_not_supported",
                          QT_TRANSLATE_NOOP("AiFrameFacade", "This frame does not support AI write"))
        .to<AiFrameWriteResult>();
}
