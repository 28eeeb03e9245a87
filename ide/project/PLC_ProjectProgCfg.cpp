#include "PLC_Project.h"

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

QString boolText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

QString hexBytes(const QByteArray &bytes)
{
    QStringList hex;
    for (char byte : bytes)
        hex << QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0'));
    return hex.join(QLatin1Char(','));
}

QString pathText(const std::vector<quint16> &indexPath)
{
    QStringList parts;
    for (quint16 number : indexPath)
        parts << QString::number(number, 16);
    return parts.join(QLatin1Char(','));
}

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
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(false);
    writer.writeStartDocument(QStringLiteral("1.0"));
    writer.writeStartElement(QStringLiteral("ProgCfg"));

    sectionBits.clear();
    writer.writeStartElement(QStringLiteral("Config"));
    for (const auto &entry : m_frameMap) {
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
        writer.writeEmptyElement(section);
    }
    writer.writeEndElement();

    writeProgCfgMain(writer);

    if (!fbInstances.empty() || !fcInstances.empty()) {
        writer.writeStartElement(QStringLiteral("FBInstS"));
        writer.writeAttribute(QStringLiteral("Count"), QString::number(fbInstances.size() + fcInstances.size()));
        for (const auto *group : {&fbInstances, &fcInstances}) {
            for (const FunctionBlockCallPathPtr &instance : *group) {
                if (instance->indexPath.empty())
                    continue;
                const auto &sites = instance->callSites;
                const int id = sites.empty() || !sites.front() ? -1 : sites.front()->blockNumber;
                writer.writeStartElement(QStringLiteral("Inst"));
                writer.writeAttribute(QStringLiteral("Id"), QString::number(id));
                writer.writeAttribute(QStringLiteral("FB"), boolText(group == &fbInstances));
                writer.writeAttribute(QStringLiteral("Name"), instance->instanceName);
                writer.writeAttribute(QStringLiteral("Path"), pathText(instance->indexPath));
                writer.writeEndElement();
            }
        }
        writer.writeEndElement();
    }

    auto writeBlocks = [&](const std::vector<QString> &paths, const QString &element) {
        int number = 0;
        for (const QString &path : paths) {
            ++number;
            if (element == QLatin1String("FC") && path.startsWith(QLatin1String("INNER")))
                continue;
            userfunbase *block = project ? project->findProgramBlock(path) : nullptr;
            if (!block) {
                ModernMessageBox::critical(nullptr, tr("Open function block fail"),
                                           tr("Can't find the %1 library? Is it undefined").arg(path),
                                           QMessageBox::Ok, QMessageBox::Ok);
                continue;
            }
            writer.writeStartElement(element);
            writer.writeAttribute(QStringLiteral("Name"), block->name());
            writer.writeAttribute(QStringLiteral("Id"), QString::number(number));
            for (const PLC_VAR_PTR &var : block->variables()) {
                const int kind = var ? var->kind() : -1;
                if ((kind >= 0 && kind <= 5) || kind == 7)
                    var->writeXml(writer);
            }
            writer.writeEndElement();
        }
    };
    writeBlocks(fbBlockNames, QStringLiteral("FB"));
    writeBlocks(fcBlockNames, QStringLiteral("FC"));

    if (project) {
        const PeerExchangeProject view = project->peerExchangeProject();
        PeerExchangePsnet::writeProgCfgSection(writer, name, &view);
    }

    writer.writeEndElement();
    writer.writeEndDocument();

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

void PLC_Project::writeProgCfgMain(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("MAIN"));
    for (const PLC_VAR_PTR &var : globalVars) {
        if (!var)
            continue;
        const PLC_DataType type = var->dataType();
        if (type.kind() == 0 || var->name().startsWith(QLatin1String("SM")) || var->name().startsWith(QLatin1String("SD"))
            || var->address().isEmpty())
            continue;
        const QByteArray initial = var->initialValueBytes();
        const bool nonZero = std::any_of(initial.begin(), initial.end(), [](char byte) { return byte != 0; });
        if (!var->nvm() && !var->externalAccess() && !nonZero)
            continue;
        writer.writeStartElement(QStringLiteral("Var"));
        writer.writeAttribute(QStringLiteral("Name"), var->address());
        writer.writeAttribute(QStringLiteral("Type"), QString::number(type.kind()));
        writer.writeAttribute(QStringLiteral("Len"), QString::number(type.bitSize()));
        writer.writeAttribute(QStringLiteral("Nvm"), boolText(var->nvm()));
        writer.writeAttribute(QStringLiteral("ExternAccess"), boolText(var->externalAccess()));
        writer.writeStartElement(QStringLiteral("DefV"));
        writer.writeAttribute(QStringLiteral("Value"), hexBytes(initial));
        writer.writeEndElement();
        writer.writeEndElement();
    }
    writer.writeEndElement();
}
