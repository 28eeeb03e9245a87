#include "PLC_Project.h"

#include "FrameBuildBlocks.h"
#include "ProjectMag.h"

#include <app/PlcConfigSection.h>
#include <foundation/files/FileBytes.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/Framebase.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/BuildMessage.h>
#include <plcmodel/PLC_TypeKind.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace {

// The copy beside the program is for people to read: the station keys of
// the data sharing section stay out of it.
QString withoutStationKeys(const QString &progCfg)
{
    static const QRegularExpression keys(QStringLiteral("<K own=\"[^\"]*\" vk=\"[^\"]*\""));
    QString text = progCfg;
    return text.replace(keys, QStringLiteral("<K own=\"\" vk=\"\""));
}

} // namespace

QString PLC_Project::writeProgCfg()
{
    sectionBits.clear();
    QStringList sections;
    for (const auto &entry : framesByPath()) {
        Framebase *frame = entry.second;
        if (!frame->isDownloadable())
            continue;
        const QString section = frame->protocolName();
        // Without a section name there is nothing the device could read, and an
        // element without a name would make the whole file unreadable.
        if (section.isEmpty())
            continue;
        const QString bit = plcConfigSectionBit(section);
        if (!bit.isEmpty()) {
            auto var = std::make_shared<PLC_Var>(this, bit, PLC_DataType(PLC_TypeKind::Bool));
            var->setAddress(bit);
            sectionBits.insert(section, var);
        }
        sections << section;
    }
    const FrameBuildBlocks blocks(this);
    const QString text = programConfiguration(
        *this, *this, blocks, sections,
        [this](QXmlStreamWriter &writer) {
            if (project) {
                const PeerExchangeProject view = project->peerExchangeProject();
                PeerExchangePsnet::writeProgCfgSection(writer, name, &view);
            }
        },
        [](const QString &path) {
            ModernMessageBox::critical(nullptr, tr("Open function block fail"),
                                       tr("Can't find the %1 library? Is it undefined").arg(path), QMessageBox::Ok,
                                       QMessageBox::Ok);
        });

    // A copy for the user to look at, in the PLC's folder of the project; a failure is reported, the
    // download goes on. A protected project keeps nothing of its PLCs in the clear beside its archive,
    // and a project without a folder of its own yet (the placeholder of an unsaved one) has no place for it.
    if (!project || !project->password.isEmpty() || !QDir::isAbsolutePath(project->folder)
        || !QFileInfo(project->folder).isDir())
        return text;
    const QString plcFolder = QDir(project->folder).filePath(name);
    const QString copy = plcFolder + QStringLiteral("/ProgCfg.xml");
    QString reason;
    if (!QDir().mkpath(plcFolder) || !writeFileBytes(copy, withoutStationKeys(text).toUtf8(), &reason)) {
        reportBuildError(name, m_mainFrame ? m_mainFrame->fullPath(true) : name,
                         QStringLiteral("Warning:") + tr("The program configuration copy %1 could not be written: %2")
                                                          .arg(QDir::toNativeSeparators(copy), reason));
    }
    return text;
}

