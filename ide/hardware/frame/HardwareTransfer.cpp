// The hardware's part in a build, its section "HARD" on the PLC, the
// local-bus scan and the module states while the PLC is monitored.
#include "Hardwareconfig.h"

#include <hardware/rack/ModHardForm.h>

#include <foundation/files/FileBytes.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <foundation/xml/DomReader.h>
#include <plcmodel/BuildMessage.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/Module.h>
#include <hardware/rack/SubModule.h>
#include <hardware/tree/HSCForm.h>
#include <hardware/tree/HSPulseForm.h>
#include <hardware/tree/HscConfig.h>
#include <hardware/tree/InterruptConfigForm.h>
#include <hardware/tree/hardwaretree.h>
#include <online/link/PLCConnect.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QCheckBox>
#include <QComboBox>
#include <QTreeWidgetItem>
#include <QXmlStreamWriter>

#include <exception>

namespace {

const char *const kDeviceFile = "HARD";
const char *const kLocalCopy = "Hardwareconfig.xml";

// The readers of the PLC look attributes up by name; a fixed order keeps the text the same from build to build.
QStringList attributeOrder(const QString &tag)
{
    static const QMap<QString, QStringList> orders{
        {"Module", {"Name", "Subnum", "Varnum"}}, {"Var", {"Name", "Dir", "Type", "Num", "Map"}},
        {"Sub", {"Slot", "Name", "ID", "Varnum"}}, {"Axis", {"ID", "Para", "Unit"}}, {"Hsc", {"ID", "Para"}}};
    return orders.value(tag);
}

void writeElement(QXmlStreamWriter &writer, const QDomElement &element)
{
    writer.writeStartElement(element.tagName());
    const QDomNamedNodeMap map = element.attributes();
    QStringList names;
    for (int i = 0; i < map.count(); ++i)
        names << map.item(i).nodeName();
    const QStringList order = attributeOrder(element.tagName());
    std::sort(names.begin(), names.end(), [&order](const QString &a, const QString &b) {
        const int ia = order.indexOf(a);
        const int ib = order.indexOf(b);
        if (ia != ib)
            return ia >= 0 && (ib < 0 || ia < ib);
        return a < b;
    });
    for (const QString &name : names)
        writer.writeAttribute(name, element.attribute(name));
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        writeElement(writer, child);
    writer.writeEndElement();
}

// Indented by one, then every line's leading white space dropped: one element per line.
QByteArray serialise(const QDomElement &root)
{
    QString indented;
    QXmlStreamWriter writer(&indented);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(1);
    writeElement(writer, root);
    QStringList lines;
    for (QString line : indented.split(QLatin1Char('\n'))) {
        int start = 0;
        while (start < line.size() && (line.at(start) == QLatin1Char(' ') || line.at(start) == QLatin1Char('\t')))
            ++start;
        line.remove(0, start);
        if (!line.isEmpty())
            lines << line;
    }
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

QString stripped(QString name, const char *prefix)
{
    return name.remove(QLatin1String(prefix));
}

PLCConnect *transferLink(const PLC_Project *plc)
{
    return plc ? (plc->activeLink ? plc->activeLink : plc->configuredLink()) : nullptr;
}

// 0 when the link is up, 3 when connecting threw.
int connectLink(PLCConnect *link)
{
    try {
        if (!link->connectDevice())
            link->open();
    } catch (const std::exception &) {
        return 3;
    }
    return 0;
}

// A positive decimal "ID"; 0 for a missing, negative or unreadable one.
int uploadedId(const QDomElement &element)
{
    bool ok = false;
    const int id = element.attribute(QStringLiteral("ID")).trimmed().toInt(&ok);
    return ok && id > 0 ? id : 0;
}

} // namespace

void Hardwareconfig::reportToBuild(const QString &text)
{
    reportBuildError(m_plc ? m_plc->name : QString(), fullPath(true), text);
}

QString Hardwareconfig::compile(bool *error, PLC_Project *plc, int)
{
    const QString plcName = plc ? plc->name : (m_plc ? m_plc->name : QString());
    for (const auto &[frame, texts] : checkPins()) {
        for (const QString &text : texts) {
            BuildMessage message;
            message.setText(text);
            reportBuildMessage(plcName, frame->fullPath(true), message);
        }
    }
    const std::vector<AxisSettingError> impossible =
        impossibleAxisSettings(buildSettings(), [](const HardwareBuildSettings::Axis &axis) {
            return Framebase::shownName(axis.name, axis.label);
        });
    for (const AxisSettingError &axis : impossible)
        reportBuildError(plcName, collapsePath(fullPath(true) + QLatin1Char('/') + axis.axisName), axis.text);
    if (error)
        *error = !impossible.empty();
    return QString();
}

HardwareBuildSettings Hardwareconfig::buildSettings() const
{
    HardwareBuildSettings settings;
    for (HSPulseForm *axis : axisFrames())
        settings.axes.push_back(axis->buildSettings());
    for (HSCForm *counter : counterFrames())
        settings.counters.push_back({counter->name(), counter->page() ? counter->page()->boundInterruptName() : QString()});
    if (m_interrupt) {
        for (InterruptCtrl *row : m_interrupt->rows())
            settings.interruptRows.push_back(
                {row->enableBox->isChecked(), row->risingBox->currentText(), row->fallingBox->currentText()});
    }
    settings.pinUsers = pinUsers();
    return settings;
}

QStringList Hardwareconfig::referencedHandlerPrograms() const
{
    return assignedInterruptPrograms(buildSettings());
}

QByteArray Hardwareconfig::buildDownloadData()
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Hdconfig"));
    doc.appendChild(root);
    m_cpuModule->writeBuildElement(doc, root);
    if (pulseGroupItem || m_pulseGroup || !m_axes.isEmpty()) {
        QDomElement axes = doc.createElement(QStringLiteral("Axiss"));
        for (HSPulseForm *axis : axisFrames()) {
            QDomElement element = doc.createElement(QStringLiteral("Axis"));
            element.setAttribute(QStringLiteral("ID"), stripped(axis->name(), "Axis").toInt());
            element.setAttribute(QStringLiteral("Para"), parameterBytesToText(axis->parameterBytes()));
            element.setAttribute(QStringLiteral("Unit"), axis->unitText());
            axes.appendChild(element);
        }
        root.appendChild(axes);
    }
    if (counterGroupItem || m_counterGroup || !m_counters.isEmpty()) {
        QDomElement counters = doc.createElement(QStringLiteral("Hscs"));
        for (HSCForm *counter : counterFrames()) {
            QDomElement element = doc.createElement(QStringLiteral("Hsc"));
            element.setAttribute(QStringLiteral("ID"), stripped(counter->name(), "Hsc").toInt());
            element.setAttribute(QStringLiteral("Para"), parameterBytesToText(counter->parameterBlock()));
            counters.appendChild(element);
        }
        root.appendChild(counters);
    }
    if (m_interrupt) {
        QDomElement interrupts = doc.createElement(QStringLiteral("iqrn"));
        interrupts.setAttribute(QStringLiteral("Para"), parameterBytesToText(m_interrupt->parameterBytes()));
        root.appendChild(interrupts);
    }
    return serialise(root);
}

QString Hardwareconfig::localCopyPath() const
{
    const QString folder = m_plc && m_plc->project ? m_plc->project->folder : QString();
    if (folder.isEmpty())
        return QString();
    const QString base = QDir::cleanPath(folder);
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + fullPath(false) + QLatin1Char('/') + QLatin1String(kLocalCopy));
    // A PLC name never leads the copy out of its project.
    return path.startsWith(base + QLatin1Char('/')) ? path : QString();
}

int Hardwareconfig::prepareDownloadData()
{
    downloadData = buildDownloadData();
    const QString path = localCopyPath();
    QString reason = tr("the project has no folder yet");
    bool written = false;
    if (!path.isEmpty()) {
        reason = tr("its folder cannot be made");
        written = QDir().mkpath(QFileInfo(path).absolutePath()) && writeFileBytes(path, downloadData, &reason);
    }
    if (!written) {
        reportToBuild(tr("Warning:The local copy %1 of the hardware configuration could not be written: %2")
                          .arg(path.isEmpty() ? QString::fromLatin1(kLocalCopy) : QDir::toNativeSeparators(path), reason));
    }
    return downloadData.size();
}

int Hardwareconfig::downloadToDevice()
{
    return downloadConfigSection(m_plc, QString::fromLatin1(kDeviceFile), downloadData);
}

int Hardwareconfig::queryDeviceFile()
{
    PLCConnect *link = transferLink(m_plc);
    if (!link)
        return 2;
    if (const int failed = connectLink(link))
        return failed;
    const int size = qMax(0, link->fileSize(QString::fromLatin1(kDeviceFile)));
    link->close();
    uploadData.clear();
    return size;
}

int Hardwareconfig::uploadFromDevice()
{
    PLCConnect *link = transferLink(m_plc);
    if (!link)
        return 2;
    if (const int failed = connectLink(link))
        return failed;
    QByteArray bytes;
    const int result = link->uploadFile(QString::fromLatin1(kDeviceFile), bytes, m_plc->readPasswordCache);
    if (result == 0)
        uploadData = bytes;
    return result;
}

QString Hardwareconfig::uploadProblem(const QByteArray &bytes)
{
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!setBoundedDomContent(doc, bytes, &message, &line, &column))
        return tr("The hardware configuration read from the PLC is not well-formed XML (line %1, column %2: %3).")
            .arg(line)
            .arg(column)
            .arg(message);
    if (doc.documentElement().tagName() != QLatin1String("Hdconfig"))
        return tr("The hardware configuration read from the PLC has the root \"%1\" instead of \"Hdconfig\".")
            .arg(doc.documentElement().tagName());
    return QString();
}

void Hardwareconfig::applyUploadedData()
{
    if (uploadData.isEmpty())
        return;
    const QString title = tr("Hardware configuration");
    if (m_monitoring) {
        ModernMessageBox::warning(this, title, tr("The hardware configuration cannot be changed while the PLC is monitored."));
        return;
    }
    const QString problem = uploadProblem(uploadData);
    if (!problem.isEmpty()) {
        ModernMessageBox::warning(this, title, problem);
        return;
    }
    const QString plcName = m_plc ? m_plc->name : QString();
    const QMessageBox::StandardButton answer = ModernMessageBox::question(
        this, tr("Scaning"),
        tr("Are you sure you want to update the hardware configuration of the current project %1\nThe current "
           "configuration data will be overwritten")
            .arg(plcName),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;
    clearSubModules();
    removeAllPulseAndCounterFrames();
    removeInterruptFrame();
    applyUploadedModules(uploadData);
    applyUploadedSubFrames(uploadData);
    applyUploadedInterrupts(uploadData);
    checkPinUsage();
}

// A mapped group keeps the operands the PLC knows: its channels follow on from the first one.
void Hardwareconfig::layOutUploadedMaps(ModuleFrame *module, const QDomElement &element)
{
    QTreeWidgetItem *slotItem = m_hardwareTree->slotRow(module->slotNumber());
    if (!slotItem)
        return;
    for (QDomElement var = element.firstChildElement(QStringLiteral("Var")); !var.isNull();
         var = var.nextSiblingElement(QStringLiteral("Var"))) {
        const QString map = var.attribute(QStringLiteral("Map")).trimmed();
        if (map.isEmpty())
            continue;
        for (int i = 0; i < slotItem->childCount(); ++i) {
            QTreeWidgetItem *row = slotItem->child(i);
            const ModuleDataPtr variable = row->data(2, Qt::UserRole).value<ModuleDataPtr>();
            if (!variable || variable->name != var.attribute(QStringLiteral("Name")))
                continue;
            if (variable->mapList.isEmpty() || variable->mapList.first() != map)
                row->setText(2, map); // the I/O map lays the group out as for a typed first operand
            break;
        }
    }
}

void Hardwareconfig::applyUploadedModules(const QByteArray &bytes)
{
    QDomDocument doc;
    if (!setBoundedDomContent(doc, bytes))
        return;
    const QDomElement module = doc.documentElement().firstChildElement();
    if (module.attribute(QStringLiteral("Name")) != m_cpuModule->name)
        return;
    QList<QPair<SubModule *, QDomElement>> installed;
    for (QDomElement child = module.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() != QLatin1String("SubS"))
            continue;
        const QDomNodeList subs = child.elementsByTagName(QStringLiteral("Sub"));
        for (int i = 0; i < subs.count(); ++i) {
            const QDomElement sub = subs.item(i).toElement();
            SubModule *installedModule = m_cpuModule->installSubModule(sub.attribute(QStringLiteral("Name")), m_cpuModule->family, i + 1);
            if (!installedModule)
                continue;
            afterSubModuleShown(installedModule);
            installed.append({installedModule, sub});
        }
    }
    const QDomElement parameters = module.elementsByTagName(QStringLiteral("Parameters")).item(0).toElement();
    const QString value = parameters.attribute(QStringLiteral("Value"));
    if (!value.isEmpty())
        m_cpuModule->applyParameterBlock(parameterBytesFromText(value));
    layOutUploadedMaps(m_cpuModule, module);
    for (const auto &entry : installed)
        layOutUploadedMaps(entry.first, entry.second);
    m_hardwareTree->refreshMappings();
}

void Hardwareconfig::applyUploadedSubFrames(const QByteArray &bytes)
{
    QDomDocument doc;
    if (!setBoundedDomContent(doc, bytes))
        return;
    const QDomElement root = doc.documentElement();
    // The "ID" is the axis or counter number the PLC uses: it names the frame and picks its channel.
    auto channelOf = [this](const QDomElement &element, const char *prefix, menubase *page, QSet<int> &seen) -> int {
        const int id = uploadedId(element);
        const int channels = page && page->data ? page->data->channelCount : 0;
        if (id < 1 || id > channels || seen.contains(id)) {
            reportToBuild(tr("Warning:Uploaded %1 with ID \"%2\" was skipped: the CPU has no such channel or it came twice.")
                              .arg(QLatin1String(prefix), element.attribute(QStringLiteral("ID"))));
            return 0;
        }
        seen.insert(id);
        return id;
    };
    auto takeBlock = [](const QDomElement &element, menubase *page, int id) {
        const QString para = element.attribute(QStringLiteral("Para"));
        if (!para.isEmpty())
            page->parseChannel(parameterBytesFromText(para), id - 1);
    };
    QSet<int> axes;
    menubase *pulses = m_cpuModule->findMenu(QStringLiteral("Pulse_config"));
    const QDomElement axisGroup = root.elementsByTagName(QStringLiteral("Axiss")).item(0).toElement();
    const QDomNodeList axisList = axisGroup.elementsByTagName(QStringLiteral("Axis"));
    for (int i = 0; i < axisList.count(); ++i) {
        const QDomElement element = axisList.item(i).toElement();
        const int id = channelOf(element, "Axis", pulses, axes);
        if (!id)
            continue;
        takeBlock(element, pulses, id);
        addHighPulseConfig(QStringLiteral("Axis%1").arg(id), QString())->applyUnit(element.attribute(QStringLiteral("Unit")));
    }
    QSet<int> counters;
    menubase *counting = m_cpuModule->findMenu(QStringLiteral("pulsecount_config"));
    const QDomElement counterGroup = root.elementsByTagName(QStringLiteral("Hscs")).item(0).toElement();
    const QDomNodeList counterList = counterGroup.elementsByTagName(QStringLiteral("Hsc"));
    for (int i = 0; i < counterList.count(); ++i) {
        const QDomElement element = counterList.item(i).toElement();
        const int id = channelOf(element, "Hsc", counting, counters);
        if (!id)
            continue;
        // The new frame's page writes its first state into the group: the block goes in after it.
        HSCForm *counter = addHSConfig(QStringLiteral("Hsc%1").arg(id), QString());
        takeBlock(element, counting, id);
        counter->reloadFromModel();
    }
}

void Hardwareconfig::applyUploadedInterrupts(const QByteArray &bytes)
{
    QDomDocument doc;
    if (!setBoundedDomContent(doc, bytes))
        return;
    const QDomElement element = doc.documentElement().elementsByTagName(QStringLiteral("iqrn")).item(0).toElement();
    if (element.isNull())
        return;
    const QString para = element.attribute(QStringLiteral("Para"));
    menubase *page = m_cpuModule->findMenu(QStringLiteral("interrupt_config"));
    if (!para.isEmpty() && page)
        page->parseAllChannels(parameterBytesFromText(para));
    newInterrupt()->loadFromModule();
}

void Hardwareconfig::hardwareDownloadTriggered(bool)
{
    if (m_plc)
        m_plc->openDownloadDialog(2, false, true);
}

void Hardwareconfig::hardwareUploadTriggered(bool)
{
    if (m_plc)
        m_plc->openUploadDialog(2);
}

QString Hardwareconfig::scannedModuleName(const QString &ident) const
{
    QString text = ident.trimmed();
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text = text.mid(2);
    bool ok = false;
    const uint number = text.toUInt(&ok, 16);
    return ok && !text.isEmpty() ? m_cpuModule->extensionTable.value(number) : QString();
}

bool Hardwareconfig::applyScanReply(const QByteArray &reply)
{
    // Read the whole reply first: an answer naming no known module keeps the rack.
    QList<QPair<QString, QString>> found;
    for (const QString &entry : QString::fromUtf8(reply).split(QLatin1Char('#'))) {
        if (entry.isEmpty())
            continue;
        QString ident;
        QString version;
        for (const QString &line : entry.split(QLatin1Char('\n'))) {
            const QString value = line.mid(line.lastIndexOf(QLatin1Char('=')) + 1).trimmed();
            if (line.contains(QLatin1String("ID")))
                ident = value;
            if (line.contains(QLatin1String("Ver")))
                version = value;
        }
        const QString name = ident.isEmpty() ? QString() : scannedModuleName(ident);
        if (!name.isEmpty())
            found.append({name, version});
    }
    if (found.isEmpty())
        return false;
    const QMessageBox::StandardButton answer = ModernMessageBox::question(
        this, tr("Update"),
        tr("Are you sure you want to update the hardware configuration of the current project: %1? The current "
           "configuration data will be lost!")
            .arg(m_plc ? m_plc->name : QString()),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return true;
    clearSubModules();
    int slot = 1;
    for (const auto &module : found) {
        SubModule *sub = m_cpuModule->installSubModule(module.first, m_cpuModule->family, slot);
        if (!sub)
            continue;
        sub->versionText = module.second;
        afterSubModuleShown(sub);
        slot = sub->slotNumber() + 1;
    }
    m_hardwareTree->refreshMappings();
    return true;
}

void Hardwareconfig::hardwareScanTriggered(bool)
{
    if (m_monitoring)
        return;
    const QString plcName = m_plc ? m_plc->name : QString();
    auto failed = [this, &plcName] {
        ModernMessageBox::information(this, tr("Scan failed"),
                                      tr("Please check if the communication of the current project %1 is configured!").arg(plcName),
                                      QMessageBox::Close);
    };
    PLCConnect *link = transferLink(m_plc);
    if (!link) {
        failed();
        return;
    }
    QByteArray reply;
    int result = connectLink(link);
    if (result == 0) {
        try {
            result = link->request(Link::AxisClass, Link::CmdLocalBusScan, QByteArray(), reply, 0);
        } catch (const std::exception &) {
            result = 3;
        }
    }
    if (result != 0) {
        failed();
        return;
    }
    if (!applyScanReply(reply))
        ModernMessageBox::information(this, tr("Scan failed"),
                                      tr("The local bus of %1 reported no module this project knows; the rack is kept.").arg(plcName),
                                      QMessageBox::Close);
}

bool Hardwareconfig::monitorsSimulation() const
{
    return m_plc && m_plc->activeLink && m_plc->activeLink == m_plc->simulationLink();
}

int Hardwareconfig::shownState(int reported) const
{
    // The simulator runs the program, not the modules: where none answers, none is missing.
    return reported == 0 && monitorsSimulation() ? ModHardForm::SimulatedState : reported;
}

void Hardwareconfig::setMonitor(bool enable)
{
    m_monitoring = enable;
    m_cpuModule->setRackDiagnosisMode(enable);
    monitorVars.clear();
    if (!enable)
        return;
    m_cpuModule->setState(shownState(0));
    for (SubModule *module : m_cpuModule->leftSubModules() + m_cpuModule->rightSubModules())
        module->setState(shownState(0));
    // One status byte for the CPU, then one per module: two to a word from SD220 on.
    const int modules = m_cpuModule->rightSubModules().size();
    for (int word = 0; word <= modules / 2; ++word) {
        const QString name = QStringLiteral("SD%1").arg(220 + word);
        auto var = std::make_shared<PLC_Var>(m_plc, name, qint32(PLC_TypeKind::Word));
        var->setAddress(name);
        monitorVars.push_back(var);
    }
}

void Hardwareconfig::collectMonitorVars(std::vector<PLC_VAR_PTR> &vars)
{
    if (m_monitoring)
        vars.insert(vars.end(), monitorVars.begin(), monitorVars.end());
}

void Hardwareconfig::refreshMonitorView(const std::vector<PLC_VAR_PTR> *)
{
    QByteArray states;
    for (const PLC_VAR_PTR &var : monitorVars) {
        const QByteArray bytes = var->valueBytes();
        const quint16 word = bytes.size() >= 2 ? quint16(quint8(bytes.at(0)) | quint8(bytes.at(1)) << 8) : 0;
        states.append(char(word & 0xFF));
        states.append(char(word >> 8));
    }
    if (states.isEmpty())
        return;
    m_cpuModule->setState(shownState(quint8(states.at(0))));
    const QList<SubModule *> modules = m_cpuModule->rightSubModules();
    for (int k = 1; k < states.size() && k - 1 < modules.size(); ++k)
        modules.at(k - 1)->setState(shownState(quint8(states.at(k))));
}
