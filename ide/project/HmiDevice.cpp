#include "HmiDevice.h"

#include "ProjectMag.h"
#include "ProjectTree.h"
#include "TreeItemData.h"

#include <agent/base/ToolPaths.h>
#include <app/Global.h>
#include <app/PathHelpers.h>
#include <app/WidgetHelpers.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/FolderContentFrame.h>
#include <frames/FrameHost.h>
#include <frames/Framebase.h>
#include <frames/commands/HmiFrameCommands.h>

#include <QCursor>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeWidgetItem>
#include <QVersionNumber>

#include <algorithm>

namespace {

QString &listDirOverride()
{
    static QString folder;
    return folder;
}

QString descriptionPath(const QString &family, const QString &type)
{
    const QString list = listDirOverride().isEmpty() ? deviceListDir() : listDirOverride();
    return deviceDescriptionFile(family, type, list);
}

int positiveOr(const QDomElement &element, const char *attribute, int fallback)
{
    bool ok = false;
    const int value = element.attribute(QLatin1String(attribute)).trimmed().toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

QDomElement firstElement(const QDomDocument &document, const char *tag)
{
    return document.elementsByTagName(QLatin1String(tag)).at(0).toElement();
}

struct Description
{
    bool read = false;
    QDomDocument document;
};

Description readDescription(const QString &path)
{
    Description description;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        description.read = bool(description.document.setContent(&file));
    return description;
}

std::vector<HmiDeviceDriver> driversOf(const QDomDocument &document)
{
    std::vector<HmiDeviceDriver> drivers;
    const QDomElement list = firstElement(document, "Drivers");
    for (QDomElement entry = list.firstChildElement(QStringLiteral("Driver")); !entry.isNull();
         entry = entry.nextSiblingElement(QStringLiteral("Driver"))) {
        HmiDeviceDriver driver;
        driver.id = entry.attribute(QStringLiteral("id")).trimmed();
        driver.path = entry.attribute(QStringLiteral("path")).trimmed();
        driver.profile = entry.attribute(QStringLiteral("profile")).trimmed();
        if (!driver.id.isEmpty())
            drivers.push_back(driver);
    }
    return drivers;
}

QStringList builtinIdsOf(const QDomDocument &document)
{
    QStringList ids;
    const QDomElement list = firstElement(document, "BuiltinDrivers");
    for (QDomElement entry = list.firstChildElement(QStringLiteral("Driver")); !entry.isNull();
         entry = entry.nextSiblingElement(QStringLiteral("Driver"))) {
        const QString id = entry.attribute(QStringLiteral("id")).trimmed();
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids;
}

QStringList mergedDriverIds(const std::vector<HmiDeviceDriver> &drivers, const QStringList &builtin)
{
    QStringList ids;
    auto add = [&ids](const QString &text) {
        const QString id = text.trimmed();
        if (!id.isEmpty() && !ids.contains(id, Qt::CaseInsensitive))
            ids.append(id);
    };
    for (const HmiDeviceDriver &driver : drivers)
        add(driver.id);
    for (const QString &id : builtin)
        add(id);
    return ids;
}

QMenu *blackMenu(QWidget *parent, const QString &title = QString())
{
    auto *menu = new QMenu(title, parent);
    menu->setObjectName(QStringLiteral("blackmenu"));
    return menu;
}

} // namespace


void HmiDevice::setDeviceListDir(const QString &folder)
{
    listDirOverride() = folder;
}

HmiDevice::HmiDevice(ProjectMag *owner, const QString &deviceName, const QString &familyText, const QString &typeText,
                     unsigned code)
    : project(owner), name(deviceName), family(familyText), type(typeText), productCode(code)
{
    loadDescription();
    if (IdeCommands::makeHmiDeviceFrame.isRegistered())
        frame = IdeCommands::makeHmiDeviceFrame(this);
}

HmiDevice::~HmiDevice()
{
    FrameHost *host = project ? FrameHost::of(project->mainWindow) : nullptr;
    if (host) {
        for (const auto &entry : editorRegistry) {
            if (entry.second)
                host->closeFrame(entry.second);
        }
    }
    editorRegistry.clear();
    if (frame) {
        if (host)
            host->closeFrame(frame);
        delete frame;
        frame = nullptr;
    }
}

QString HmiDevice::descriptionFile() const
{
    return descriptionPath(family, type);
}

QString HmiDevice::descriptionFolder() const
{
    return QFileInfo(descriptionFile()).absolutePath();
}

void HmiDevice::loadDescription()
{
    builtinDriverIds.clear();
    drivers.clear();
    ports.clear();
    const Description description = readDescription(descriptionFile());
    if (!description.read)
        return;
    const QDomDocument &document = description.document;
    const QDomElement display = firstElement(document, "Display");
    if (!display.isNull()) {
        displayWidth = positiveOr(display, "width", displayWidth);
        displayHeight = positiveOr(display, "height", displayHeight);
        colorDepth = positiveOr(display, "colorDepth", colorDepth);
    }
    const QDomElement connect = firstElement(document, "Connect");
    for (QDomElement child = connect.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        HmiDevicePort port;
        for (const char *kind : {"Ethernet", "RS232", "RS485"}) {
            if (child.tagName().compare(QLatin1String(kind), Qt::CaseInsensitive) == 0)
                port.kind = QString::fromLatin1(kind).toLower();
        }
        port.name = child.attribute(QStringLiteral("name")).trimmed();
        if (port.kind.isEmpty() || port.name.isEmpty())
            continue;
        port.maxConnections = positiveOr(child, "maxConnections", port.kind == QLatin1String("ethernet") ? 8 : 1);
        ports.push_back(port);
    }
    builtinDriverIds = builtinIdsOf(document);
    drivers = driversOf(document);
}

void HmiDevice::attachToTree(ProjectTree *projectTree, QTreeWidgetItem *parent)
{
    if (!projectTree || !frame || !parent)
        return;
    tree = projectTree;
    treeItem = new QTreeWidgetItem(parent);
    ProjectTree::setTreeItem(treeItem, treeCaption(), new treeItemData(2, [this] { deviceMenu(); }, nullptr, project),
                             QStringLiteral(":/ambrel/images/module.png"));
    treeItem->setExpanded(true);
    IdeCommands::hmiAttachTreeItem(frame, treeItem);
}

QStringList HmiDevice::load(const QDomElement &device)
{
    label = device.attribute(QStringLiteral("label"));
    const QDomNodeList comments = device.elementsByTagName(QStringLiteral("comment"));
    if (!comments.isEmpty())
        comment = comments.at(0).toElement().text();
    const QString unread =
        project ? loadFolderContent(dynamic_cast<FolderContentFrame *>(frame), project->folder, name) : QString();
    refreshTreeCaption();
    return unread.isEmpty() ? QStringList() : QStringList{unread};
}

bool HmiDevice::save(QDomDocument *document, QDomElement &devices, const QString &folder, QString *error) const
{
    if (!document || devices.isNull())
        return true;
    QDomElement device = document->createElement(QStringLiteral("device"));
    device.setAttribute(QStringLiteral("kind"), QStringLiteral("hmi"));
    device.setAttribute(QStringLiteral("family"), family);
    device.setAttribute(QStringLiteral("type"), type);
    device.setAttribute(QStringLiteral("productcode"), productCode);
    device.setAttribute(QStringLiteral("name"), name);
    device.setAttribute(QStringLiteral("label"), label);
    if (!comment.isEmpty()) {
        QDomElement text = document->createElement(QStringLiteral("comment"));
        text.appendChild(document->createTextNode(comment));
        device.appendChild(text);
    }
    QDomElement hmi = document->createElement(QStringLiteral("HMI"));
    hmi.setAttribute(QStringLiteral("mode"), QStringLiteral("standalone"));
    hmi.setAttribute(QStringLiteral("path"), name);
    device.appendChild(hmi);
    devices.appendChild(device);
    auto *content = dynamic_cast<FolderContentFrame *>(frame);
    // An HMI that could not be read keeps its files: the save carries them over as they are.
    if (!content || content->contentUnread())
        return true;
    QString why;
    if (content->saveProject(folder, &why, true))
        return true;
    qWarning().noquote() << "HmiDevice::save saveToFolder failed:" << name << why;
    if (error)
        *error = why;
    return false;
}

QString HmiDevice::treeCaption() const
{
    if (Global::instance()->params.value(QStringLiteral("NAME_REMARK")).toBool() && !label.isEmpty())
        return name + QLatin1Char('(') + label + QLatin1Char(')');
    return name;
}

void HmiDevice::refreshTreeCaption()
{
    if (treeItem)
        treeItem->setText(0, treeCaption());
}

void HmiDevice::deviceMenu()
{
    QMenu *menu = buildMenu();
    menu->exec(QCursor::pos());
    delete menu;
}

QMenu *HmiDevice::buildMenu()
{
    QMenu *menu = blackMenu(tree);
    using IdeCommands::HmiFrameAction;
    auto frameEntry = [this, menu](const QString &text, HmiFrameAction entry) {
        QAction *action = menu->addAction(text);
        connect(action, &QAction::triggered, frame, [this, entry] { IdeCommands::hmiRunAction(frame, entry); });
        return action;
    };
    if (frame) {
        frameEntry(tr("Open"), HmiFrameAction::Open);
        menu->addSeparator();
        frameEntry(tr("Download"), HmiFrameAction::Download);
        frameEntry(tr("Simulation"), HmiFrameAction::Simulate);
        frameEntry(tr("Communication settings"), HmiFrameAction::CommunicationSettings);
        menu->addSeparator();
        frameEntry(tr("New screen"), HmiFrameAction::NewScreen);
        frameEntry(tr("New template"), HmiFrameAction::NewTemplate);
        frameEntry(tr("New dialog"), HmiFrameAction::NewDialog);
        frameEntry(tr("Import screen"), HmiFrameAction::ImportScreen);
        QMenu *startup = blackMenu(menu, tr("Set startup screen"));
        IdeCommands::hmiFillStartupMenu(frame, startup);
        startup->setEnabled(!startup->actions().isEmpty());
        menu->addMenu(startup);
        menu->addSeparator();
        frameEntry(tr("Export pack"), HmiFrameAction::ExportPack);
        frameEntry(tr("Validate"), HmiFrameAction::Validate);
        frameEntry(tr("Open folder in File Explorer"), HmiFrameAction::OpenPackFolder);
        frameEntry(tr("Reload runtime"), HmiFrameAction::ReloadRuntime);
        menu->addSeparator();
    }
    connect(menu->addAction(tr("Device properties")), &QAction::triggered, this, &HmiDevice::showPropertiesDialog);
    const bool showLabel = Global::instance()->params.value(QStringLiteral("NAME_REMARK")).toBool();
    QAction *labelEntry = menu->addAction(tr("Show Label"));
    setActionCheckIcon(labelEntry, showLabel);
    connect(labelEntry, &QAction::triggered, this, [this] {
        if (tree)
            tree->toggleNameRemark();
    });
    if (showLabel) {
        connect(menu->addAction(tr("Modify Label")), &QAction::triggered, this, [this] {
            bool ok = false;
            const QString text =
                QInputDialog::getText(tree, tr("Modify Label"), tr("Label:"), QLineEdit::Normal, label, &ok);
            if (!ok)
                return;
            label = text.trimmed();
            refreshTreeCaption();
        });
    }
    connect(menu->addAction(tr("Modify comment")), &QAction::triggered, this, [this] {
        bool ok = false;
        const QString text = QInputDialog::getMultiLineText(tree, tr("Modify comment"), tr("Comment:"), comment, &ok);
        if (ok)
            comment = text;
    });
    if (project) {
        menu->addSeparator();
        connect(menu->addAction(tr("Delete")), &QAction::triggered, this, [this] {
            if (ModernMessageBox::question(tree, tr("Delete"), tr("Delete HMI device %1?").arg(name),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                != QMessageBox::Yes)
                return;
            ProjectTree *owner = tree;
            // The project deletes this device; nothing of it may be used afterwards.
            project->removeHmiDevice(this);
            if (owner)
                owner->rebuild();
        });
    }
    return menu;
}

void HmiDevice::showPropertiesDialog()
{
    QDialog dialog(tree);
    dialog.setWindowTitle(tr("HMI device properties"));
    auto *form = new QFormLayout(&dialog);
    form->addRow(tr("Name"), new QLabel(name, &dialog));
    form->addRow(tr("Family"), new QLabel(family, &dialog));
    form->addRow(tr("Type"), new QLabel(type, &dialog));
    form->addRow(tr("Product code"), new QLabel(QString::number(productCode), &dialog));
    form->addRow(tr("Display"), new QLabel(tr("%1 × %2, %3-bit").arg(displayWidth).arg(displayHeight).arg(colorDepth),
                                           &dialog));
    auto *labelEdit = new QLineEdit(label, &dialog);
    labelEdit->setObjectName(QStringLiteral("labelEdit"));
    form->addRow(tr("Label"), labelEdit);
    auto *commentEdit = new QPlainTextEdit(comment, &dialog);
    commentEdit->setObjectName(QStringLiteral("commentEdit"));
    commentEdit->setMaximumHeight(80);
    form->addRow(tr("Comment"), commentEdit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    label = labelEdit->text().trimmed();
    comment = commentEdit->toPlainText();
    refreshTreeCaption();
}

void HmiDevice::registerEditor(Framebase *editor)
{
    if (!editor)
        return;
    editorRegistry.emplace(editor->fullPath(true), editor);
}

void HmiDevice::unregisterEditor(Framebase *editor)
{
    if (!editor)
        return;
    const auto it = editorRegistry.find(editor->fullPath(true));
    if (it != editorRegistry.end() && it->second == editor)
        editorRegistry.erase(it);
}

QObject *HmiDevice::frameForPath(const QString &text) const
{
    const QString path = text.trimmed();
    if (path.isEmpty() || !frame)
        return nullptr;
    const AgentV2Util::HmiPathInfo info = AgentV2Util::parseHmiPath(path);
    if (!info.isEmpty() && info.root.compare(name, Qt::CaseInsensitive) == 0) {
        switch (info.kind) {
        case 4:
        case 6:
        case 8: {
            // One screen: its open editor or nothing; the registry is not searched.
            return IdeCommands::hmiOpenScreenEditor(frame, info.item);
        }
        case 3:
        case 5:
        case 7:
            break;  // the screen folders are not the frame itself
        default:
            return frame;
        }
    }
    if (frame->fullPath(true).compare(path, Qt::CaseInsensitive) == 0)
        return frame;
    const auto it = editorRegistry.find(path);
    return it == editorRegistry.end() ? nullptr : it->second;
}

Framebase *HmiDevice::findFrame(const QString &path) const
{
    return qobject_cast<Framebase *>(frameForPath(path));
}

QStringList HmiDevice::driverIds() const
{
    return mergedDriverIds(drivers, builtinDriverIds);
}

const HmiDeviceDriver *HmiDevice::findDriver(const QString &id) const
{
    const QString wanted = id.trimmed();
    if (wanted.isEmpty())
        return nullptr;
    for (const HmiDeviceDriver &driver : drivers) {
        if (driver.id.compare(wanted, Qt::CaseInsensitive) == 0)
            return &driver;
    }
    return nullptr;
}

QStringList HmiDevice::driverVersions(const QString &driverId) const
{
    const HmiDeviceDriver *driver = findDriver(driverId);
    const QString folder = descriptionFolder();
    if (!driver || driver->path.isEmpty() || folder.isEmpty())
        return {};
    QString path = driver->path;
    const int cut = path.indexOf(QLatin1String("{version}"));
    if (cut >= 0)
        path.truncate(cut);
    while (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    QStringList names = QDir(folder + QLatin1Char('/') + path).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QVersionNumber::fromString(a) > QVersionNumber::fromString(b);
    });
    return names;
}

HmiAddressSchema HmiDevice::addressSchemaForDriver(const QString &driverId) const
{
    const HmiDeviceDriver *driver = findDriver(driverId);
    const QString fallback = hmiDefaultDriverProfile(driverId);
    QString profile = driver ? driver->profile.trimmed() : QString();
    if (profile.isEmpty())
        profile = fallback;
    if (profile.isEmpty())
        return {};
    if (QFileInfo(profile).isAbsolute())
        return hmiLoadAddressSchema(profile);
    const QString folder = descriptionFolder();
    if (folder.isEmpty())
        return {};
    const HmiAddressSchema schema = hmiLoadAddressSchema(folder + QLatin1Char('/') + profile);
    // A profile that names no areas gives way to the id's default one.
    if (schema.areas.isEmpty() && !fallback.isEmpty() && fallback.compare(profile, Qt::CaseInsensitive) != 0)
        return hmiLoadAddressSchema(folder + QLatin1Char('/') + fallback);
    return schema;
}

QStringList hmiDeviceDriverIds(const QString &family, const QString &type)
{
    const Description description = readDescription(descriptionPath(family, type));
    if (!description.read)
        return {};
    return mergedDriverIds(driversOf(description.document), builtinIdsOf(description.document));
}

std::vector<HmiDeviceDriver> hmiDeviceDrivers(const QString &family, const QString &type)
{
    const Description description = readDescription(descriptionPath(family, type));
    return description.read ? driversOf(description.document) : std::vector<HmiDeviceDriver>();
}

QString hmiDefaultDriverProfile(const QString &driverId)
{
    const QString id = driverId.trimmed().toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
    if (id.isEmpty() || id == QLatin1String("implicit") || id == QLatin1String("local"))
        return QString();
    return QStringLiteral("profiles/") + id + QStringLiteral("/address.schema.json");
}
