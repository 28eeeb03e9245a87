/*
 * Maintains the on-disk EDS library and the device tree that shows it. The tree is filled from two
 * sources, the Device.xml catalog and the vendor folders, and its leaves carry the EDS path in
 * role 256, which dragging, double-clicking and uninstalling read back. Import checks a file,
 * copies it into a vendor folder and then adds a leaf; uninstall deletes the file, its icon and
 * emptied folders before the leaf goes. All library paths derive from the application folder, so
 * that has to be set before the tree is loaded.
 */
#include "EdsLibrary.h"

#include <ferrule/eds/EdsParser.h>
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>

#include <foundation/widgets/ModernMessageBox.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDomDocument>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Empty means that no folder was set, and eipApplicationFolder() then falls back to the directory
// of the executable. Paths are worked out again on each call, so a later change moves the library
// root at once.
QString g_applicationFolder;

const QIcon &sharedIcon(const char *path)
{
    // References into this map are handed out. QMap keeps its nodes in place when others are
    // inserted, so earlier references stay valid; a QHash gives no such promise.
    static QMap<QString, QIcon> icons;
    const QString key = QString::fromLatin1(path);
    auto it = icons.find(key);
    if (it == icons.end())
        it = icons.insert(key, QIcon(key));
    return *it;
}
const char kMakerIcon[] = ":/eip/images/tree_tessor.png";
const char kVendorIcon[] = ":/eip/images/tree_vendor.png";
const char kDeviceIcon[] = ":/eip/images/tree_device.png";

QStringList sortedSubFolders(const QString &folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Returns false both when the file cannot be opened and when it is not well-formed XML, so callers
// treat the two cases alike.
bool readDeviceXml(QDomDocument &doc)
{
    QFile file(eipEdsLibraryRoot() + QStringLiteral("/Device.xml"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    return doc.setContent(&file);
}

// Turns the fold attribute into an absolute folder under the library root. For example
// "\Tessor\AB\" becomes "/Tessor/AB", and cleanPath then merges the doubled slash after the root.
// An attribute that is blank or only slashes gives an empty string, since joining it would yield
// the library root itself.
QString foldFolder(const QDomElement &device)
{
    QString fold = device.attribute(QStringLiteral("fold")).trimmed().replace('\\', '/');
    while (fold.endsWith('/'))
        fold.chop(1);
    if (fold.isEmpty())
        return QString();
    return QDir::cleanPath(eipEdsLibraryRoot() + '/' + fold);
}

bool draggable(const QTreeWidgetItem *item) { return item && (item->flags() & Qt::ItemIsDragEnabled); }

// Returns the item itself when it has no parent, and null for null.
QTreeWidgetItem *topLevelOf(QTreeWidgetItem *item)
{
    while (item && item->parent())
        item = item->parent();
    return item;
}

// Both outputs are optional, so callers that only need the bool result can pass null for either.
void setFailure(QString *code, QString *message, const char *c, const char *m)
{
    if (code)
        *code = QString::fromLatin1(c);
    if (message)
        *message = QString::fromLatin1(m);
}

} // namespace

void setEipApplicationFolder(const QString &folder) { g_applicationFolder = folder; }

QString eipApplicationFolder()
{
    return g_applicationFolder.isEmpty() ? QCoreApplication::applicationDirPath() : g_applicationFolder;
}

QString eipEdsLibraryRoot() { return QDir::cleanPath(eipApplicationFolder() + QStringLiteral("/plugins/EtherNetIP_EDS")); }

QString eipDeviceTypesPath()
{
    return QDir::cleanPath(eipApplicationFolder() + QStringLiteral("/plugins/Tessor_Data/ModuleParameter/Devicestype.xml"));
}

// These names belong to the two built-in roots of the tree, which can be neither imported into nor
// uninstalled. The translation context has to stay "EipConfigWidget", because populateDeviceTree()
// labels its root with tr() from that class and the root would otherwise not be recognised in a
// translated interface.
bool isReservedEdsVendor(const QString &name)
{
    return name.compare(QLatin1String("Tessor"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("Third Party"), Qt::CaseInsensitive) == 0
        || name == QCoreApplication::translate("EipConfigWidget", "Third Party");
}

// Makes a vendor name usable as a single folder name. " A/B Co. " is trimmed, becomes "A_B Co."
// and ends as "A_B Co"; the final dot goes because Windows drops trailing dots and spaces from
// names. A name such as ".." is emptied by that loop and becomes "UnknownVendor", so the result
// cannot point at a parent folder.
QString edsVendorFolderName(const QString &vendname)
{
    QString name = vendname.trimmed();
    for (QChar &c : name) {
        if (QStringLiteral("/\\:*?\"<>|").contains(c))
            c = '_';
    }
    while (!name.isEmpty() && (name.endsWith('.') || name.endsWith(' ')))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("UnknownVendor") : name;
}

// Groups module names by catalog, in document order, so one catalog can have several modules. A
// file that is missing or malformed gives an empty map, and entries without a catalog or a name
// are left out.
QMap<QString, QList<EipDeviceTypeModule>> readDeviceTypeModules(const QString &path)
{
    QMap<QString, QList<EipDeviceTypeModule>> modules;
    QFile file(path);
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || !doc.setContent(&file))
        return modules;
    const QDomNodeList list = doc.elementsByTagName(QStringLiteral("ModuleName"));
    for (int i = 0; i < list.count(); ++i) {
        const QDomElement e = list.at(i).toElement();
        const QString catalog = e.attribute(QStringLiteral("ethernetip")).trimmed();
        const QString name = e.text().trimmed();
        if (catalog.isEmpty() || name.isEmpty())
            continue;
        modules[catalog].append({name, e.attribute(QStringLiteral("fixIO"), QStringLiteral("0")) == QLatin1String("1")});
    }
    return modules;
}

QString firstEdsFileIn(const QString &folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.eds")}, QDir::Files, QDir::Name);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

// Tries the requested version folder first, then the other subfolders in name order. That order is
// textual, so "V10" comes before "V2" and the fallback is not necessarily the newest revision. If
// a matching catalog entry has no EDS file at all, the search goes on to the next entry with the
// same catalog.
QString findCatalogEds(const QString &catalogName, const QString &versionFolder)
{
    if (catalogName.trimmed().isEmpty())
        return QString();
    QDomDocument doc;
    if (!readDeviceXml(doc))
        return QString();
    for (QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("Device")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("Device"))) {
        if (e.attribute(QStringLiteral("Catalog")).trimmed().compare(catalogName, Qt::CaseInsensitive) != 0)
            continue;
        const QString fold = foldFolder(e);
        if (fold.isEmpty() || !QFileInfo(fold).isDir())
            continue;
        if (!versionFolder.trimmed().isEmpty()) {
            const QString found = firstEdsFileIn(fold + '/' + versionFolder.trimmed());
            if (!found.isEmpty())
                return found;
        }
        for (const QString &sub : sortedSubFolders(fold)) {
            const QString found = firstEdsFileIn(fold + '/' + sub);
            if (!found.isEmpty())
                return found;
        }
    }
    return QString();
}

// Reduces a stored path to its part below the library root, so a project saved on another machine
// can still find its file. "D:/old/plugins/EtherNetIP_EDS/Acme/x.eds" does not begin with the
// local root, but the folder marker is found in it and "Acme/x.eds" is returned. An empty result
// means the path has no recognisable library part.
QString edsLibraryRelativePath(const QString &path)
{
    if (path.trimmed().isEmpty())
        return QString();
    QString clean = QDir::cleanPath(QString(path).replace('\\', '/'));
    auto stripSlashes = [](QString t) {
        while (t.startsWith('/'))
            t.remove(0, 1);
        return t;
    };
    // Outside Windows, Qt regards "C:/x.eds" as relative. The colon test keeps such paths out of
    // this branch so that the marker search below can handle them.
    if (QDir::isRelativePath(clean) && !clean.contains(QLatin1Char(':')))
        return stripSlashes(clean);
    const QString root = eipEdsLibraryRoot();
    if (clean.startsWith(root, Qt::CaseInsensitive))
        return stripSlashes(clean.mid(root.size()));
    const QString marker = QStringLiteral("/ethernetip_eds/");
    const int at = clean.toLower().indexOf(marker);
    if (at < 0)
        return QString();
    return stripSlashes(clean.mid(at + marker.size()));
}

// Looks in three places, from most to least specific: the stored absolute path, the same relative
// place in the local library, and finally the catalog. The result is empty when none of them has a
// file.
QString resolveEdsPath(const QString &storedPath, const QString &catalogName, const QString &versionFolder)
{
    const QString trimmed = storedPath.trimmed();
    if (!trimmed.isEmpty()) {
        const QString clean = QDir::cleanPath(trimmed);
        // A relative path is turned down here even if it exists, because QFileInfo resolves it
        // against the working directory rather than the library.
        if (QFileInfo(clean).isFile() && !QDir::isRelativePath(clean))
            return clean;
        const QString rel = edsLibraryRelativePath(trimmed);
        if (!rel.isEmpty()) {
            const QString candidate = QDir::cleanPath(eipEdsLibraryRoot() + '/' + rel);
            if (QFileInfo(candidate).isFile())
                return candidate;
        }
    }
    return findCatalogEds(catalogName, versionFolder);
}

EipTreeDropPayload payloadFromTreeItem(const QTreeWidgetItem *item)
{
    QMap<int, QVariant> roles;
    if (!item)
        return EipTreeDropPayload();
    roles.insert(0, item->text(0));
    // These are the roles written by loadTessorCatalog(): EDS path, catalog, version folder,
    // module name and the fixIO flag. Vendor leaves set only 256 and the generic entries set none,
    // so roles that are absent are left out of the map. Change the range together with the
    // setData() calls.
    for (int role = 256; role <= 260; ++role) {
        const QVariant v = item->data(0, role);
        if (v.isValid())
            roles.insert(role, v);
    }
    return decodeTreeDropPayload(roles);
}

// Enlarges the biggest available image to twice its size, with a lower bound of 32 where doubling
// gives 30 or less. A 16 by 16 image becomes 32 by 32, and a 12 by 12 one doubles to 24 and is
// then raised to 32. The aspect ratio is kept, so a narrow image may fill only one of the two
// sides.
QIcon libraryTreeIcon(const QIcon &icon)
{
    if (icon.isNull())
        return icon;
    QSize best;
    for (const QSize &s : icon.availableSizes(QIcon::Normal, QIcon::Off)) {
        if (qint64(s.width()) * s.height() > qint64(best.width()) * best.height())
            best = s;
    }
    // A default QSize is -1 by -1 and so not valid. It is still unchanged here when the icon lists
    // no sizes, as an icon drawn on demand may do.
    if (!best.isValid())
        best = QSize(32, 32);
    const QPixmap pixmap = icon.pixmap(best);
    if (pixmap.isNull())
        return icon;
    int w = pixmap.width() * 2, h = pixmap.height() * 2;
    if (w <= 30)
        w = 32;
    if (h <= 30)
        h = 32;
    return QIcon(pixmap.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Accepts one to nine ASCII digits: "1" and "007" pass, while "", "1.2" and "-1" do not. Digits of
// other scripts fail too, because the characters are compared with '0' and '9' directly.
bool isPlainEdsRevision(const QString &revision)
{
    if (revision.isEmpty() || revision.size() > 9)
        return false;
    for (QChar c : revision)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Resolves an icon entry of an EDS file against a folder and returns an empty string if it leads
// out of it. With "/lib/Acme", the entry "img\a.ico" gives "/lib/Acme/img/a.ico", while
// "../Other/a.ico" cleans to "/lib/Other/a.ico" and is refused. The slash in the prefix test keeps
// a sibling such as "/lib/Acme2" from matching.
QString edsIconInside(const QString &folder, const QString &iconEntry)
{
    const QString entry = QString(iconEntry).replace('\\', '/').trimmed();
    if (entry.isEmpty() || QDir::isAbsolutePath(entry) || entry.contains(':'))
        return QString();
    const QString base = QDir::cleanPath(folder);
    const QString path = QDir::cleanPath(base + '/' + entry);
    return path.startsWith(base + '/') ? path : QString();
}

// Compares canonical paths, so symbolic links are followed before the decision. The root itself
// does not count as inside, which keeps the recursive delete in uninstallTreeItem() from taking
// the whole library. If the root does not exist, nothing is inside it.
bool isInsideEdsLibrary(const QString &path)
{
    const QString root = QFileInfo(eipEdsLibraryRoot()).canonicalFilePath();
    QFileInfo info(path);
    // A file that is gone is judged by its folder.
    const QString canonical = info.exists() ? info.canonicalFilePath()
                                            : QFileInfo(info.absolutePath()).canonicalFilePath() + '/' + info.fileName();
    return !root.isEmpty() && !canonical.isEmpty() && canonical.startsWith(root + '/');
}

// ---- tree widget ----

QSize EipDeviceTreeWidget::sizeHint() const { return QSize(200, QTreeWidget::sizeHint().height()); }
QSize EipDeviceTreeWidget::minimumSizeHint() const { return QSize(120, QTreeWidget::minimumSizeHint().height()); }

// Replaces the default drag of the tree to show a drawn label with the item's text. Rows are not
// removed afterwards, whichever drop action is reported, so the library entry stays after a drop.
void EipDeviceTreeWidget::startDrag(Qt::DropActions supportedActions)
{
    QTreeWidgetItem *item = currentItem();
    if (!draggable(item) || selectedIndexes().isEmpty())
        return;
    QMimeData *data = model()->mimeData(selectedIndexes());
    if (!data)
        return;
    const QFontMetrics fm(font());
    // The extra 20 and 12 pixels are the margins used by drawText() below: 10 on the left and
    // right, 6 above and below. The hot spot relies on the same height.
    const int w = qMax(fm.horizontalAdvance(item->text(0)) + 20, 120), h = fm.height() + 12;
    QPixmap image(w, h);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the pixmap before the
        // drag takes a copy.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 120, 215), 1));
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawRoundedRect(QRectF(0, 0, w - 1, h - 1), 4, 4);
        p.setPen(Qt::black);
        p.drawText(QRect(10, 6, w - 20, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, item->text(0));
    }
    // The drag takes ownership of the mime data, and Qt disposes of the drag object itself, so
    // neither is deleted here.
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(image);
    drag->setHotSpot(QPoint(12, h / 2));
    drag->exec(supportedActions, Qt::CopyAction);
}

// ---- widget members ----

void EipConfigWidget::populateDeviceTree()
{
    if (!deviceTree)
        return;
    // The roots are added without looking for existing ones, so the tree has to be empty at this
    // point. They come before the loaders so that they stay on top and loadTessorCatalog() finds
    // its root. QTreeWidgetItem enables dragging by default, which is why grouping items clear
    // that flag while the generic entries simply keep it.
    auto *maker = new QTreeWidgetItem(deviceTree, {QStringLiteral("Tessor")});
    maker->setIcon(0, sharedIcon(kMakerIcon));
    maker->setFlags(maker->flags() & ~Qt::ItemIsDragEnabled);
    auto *others = new QTreeWidgetItem(deviceTree, {tr("Third Party")});
    others->setIcon(0, sharedIcon(kVendorIcon));
    others->setFlags(others->flags() & ~Qt::ItemIsDragEnabled);
    for (const QString &text : {tr("Generic EtherNet/IP device"), tr("EtherNetIP Adapter")}) {
        auto *generic = new QTreeWidgetItem(others, {text});
        generic->setIcon(0, sharedIcon(kDeviceIcon));
    }
    maker->setExpanded(true);
    others->setExpanded(true);
    loadTessorCatalog();
    loadVendorEds();
}

// Builds three levels under the Tessor root: catalog, version folder, and one draggable leaf per
// module name.
void EipConfigWidget::loadTessorCatalog()
{
    const auto modules = readDeviceTypeModules(eipDeviceTypesPath());
    QDomDocument doc;
    if (!readDeviceXml(doc))
        return;
    QTreeWidgetItem *maker = nullptr;
    for (int i = 0; i < deviceTree->topLevelItemCount(); ++i) {
        if (deviceTree->topLevelItem(i)->text(0).compare(QLatin1String("Tessor"), Qt::CaseInsensitive) == 0) {
            maker = deviceTree->topLevelItem(i);
            break;
        }
    }
    if (!maker) {
        maker = new QTreeWidgetItem(deviceTree, {QStringLiteral("Tessor")});
        maker->setFlags(maker->flags() & ~Qt::ItemIsDragEnabled);
    }
    maker->setIcon(0, sharedIcon(kMakerIcon));
    // Clearing the old children lets the catalog be loaded again without duplicates. It happens
    // only after Device.xml was read, so a read failure leaves the existing entries in place.
    qDeleteAll(maker->takeChildren());
    for (QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("Device")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("Device"))) {
        const QString catalog = e.attribute(QStringLiteral("Catalog")).trimmed();
        const QString fold = foldFolder(e);
        if (catalog.isEmpty() || fold.isEmpty() || !QFileInfo(fold).isDir())
            continue;
        auto *catalogItem = new QTreeWidgetItem(maker, {catalog});
        catalogItem->setFlags(catalogItem->flags() & ~Qt::ItemIsDragEnabled);
        // The path names the catalog folder itself, one level above the version folders, so an
        // icon found there takes precedence over those of the revisions.
        const QString ownIconFile = findIconBesideEds(fold + QStringLiteral("/_probe.eds"), catalog, QString());
        const QIcon ownIcon = ownIconFile.isEmpty() ? QIcon() : QIcon(ownIconFile);
        QList<EipDeviceTypeModule> list = modules.value(catalog);
        // A catalog that the module list does not mention still gets one leaf per version,
        // labelled with the catalog name and with its flag off.
        if (list.isEmpty())
            list.append({catalog, false});
        QIcon firstRevisionIcon;
        for (const QString &sub : sortedSubFolders(fold)) {
            const QString eds = firstEdsFileIn(fold + '/' + sub);
            if (eds.isEmpty())
                continue;
            EipEdsDeviceInfo info;
            QIcon revisionIcon;
            // An EDS whose header cannot be read still gets its leaves; only the icon falls back
            // to the standard file icon.
            if (readEdsDeviceHeader(eds, info))
                revisionIcon = libraryTreeIcon(edsDeviceIcon(info.iconImage, eds, info.icon, info.prodname, catalog));
            auto *versionItem = new QTreeWidgetItem(catalogItem, {sub});
            versionItem->setFlags(versionItem->flags() & ~Qt::ItemIsDragEnabled);
            for (const EipDeviceTypeModule &m : list) {
                auto *leaf = new QTreeWidgetItem(versionItem, {m.name});
                leaf->setIcon(0, revisionIcon.isNull()
                                     ? libraryTreeIcon(QApplication::style()->standardIcon(QStyle::SP_FileIcon))
                                     : revisionIcon);
                leaf->setData(0, 256, eds);
                leaf->setData(0, 257, catalog);
                leaf->setData(0, 258, sub);
                leaf->setData(0, 259, m.name);
                leaf->setData(0, 260, m.fixIO);
                leaf->setFlags(leaf->flags() | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
            }
            if (firstRevisionIcon.isNull() && !revisionIcon.isNull())
                firstRevisionIcon = revisionIcon;
        }
        // The order of choice is the icon of the catalog folder, then the first revision that had
        // one, then the shared device icon.
        catalogItem->setIcon(0, !ownIcon.isNull() ? ownIcon
                                : !firstRevisionIcon.isNull() ? firstRevisionIcon
                                                              : sharedIcon(kDeviceIcon));
    }
    maker->setExpanded(true);
}

void EipConfigWidget::loadVendorEds()
{
    const QString root = eipEdsLibraryRoot();
    if (!QFileInfo(root).isDir())
        return;
    for (const QString &sub : sortedSubFolders(root)) {
        if (sub.compare(QLatin1String("Tessor"), Qt::CaseInsensitive) == 0)
            continue;
        const QFileInfoList files =
            QDir(root + '/' + sub).entryInfoList({QStringLiteral("*.eds"), QStringLiteral("*.EDS")}, QDir::Files, QDir::Name);
        for (const QFileInfo &f : files) {
            const QString path = QDir::cleanPath(f.absoluteFilePath());
            EipEdsDeviceInfo info;
            // The real folder name is passed along because it may differ from the one
            // edsVendorFolderName() would build from the vendor name, and uninstalling needs the
            // folder that exists on disk. Files with an unreadable header are skipped without a
            // message.
            if (readEdsDeviceHeader(path, info))
                addEdsDeviceToTree(info, path, sub, false);
        }
    }
}

// Finds or creates the vendor and device items by exact text and returns the device leaf. Loading
// a further EDS with the same vendor and product name reuses the leaf, which then points at the
// file added last. Null means that a name was empty or the vendor is reserved; importEdsFile()
// depends on that to take its copy back.
QTreeWidgetItem *EipConfigWidget::addEdsDeviceToTree(const EipEdsDeviceInfo &info, const QString &edsPath,
                                                     const QString &vendorFolder, bool select)
{
    if (!deviceTree || info.vendname.isEmpty() || info.prodname.isEmpty() || isReservedEdsVendor(info.vendname))
        return nullptr;
    const QString key = vendorFolder.isEmpty() ? edsVendorFolderName(info.vendname) : vendorFolder;
    QTreeWidgetItem *vendor = nullptr;
    for (int i = 0; i < deviceTree->topLevelItemCount() && !vendor; ++i)
        if (deviceTree->topLevelItem(i)->text(0) == info.vendname)
            vendor = deviceTree->topLevelItem(i);
    if (!vendor) {
        vendor = new QTreeWidgetItem(deviceTree, {info.vendname});
        vendor->setFlags(vendor->flags() & ~Qt::ItemIsDragEnabled);
    }
    vendor->setIcon(0, sharedIcon(kVendorIcon));
    // On a vendor item role 256 holds the folder name, whereas on a device leaf it holds the EDS
    // path. Code that reads this role has to know which level it is on.
    vendor->setData(0, 256, key);
    QTreeWidgetItem *leaf = nullptr;
    for (int i = 0; i < vendor->childCount() && !leaf; ++i)
        if (vendor->child(i)->text(0) == info.prodname)
            leaf = vendor->child(i);
    if (!leaf) {
        leaf = new QTreeWidgetItem(vendor, {info.prodname});
        leaf->setIcon(0, sharedIcon(kDeviceIcon));
        leaf->setFlags(leaf->flags() | Qt::ItemIsSelectable);
    }
    leaf->setData(0, 256, edsPath);
    const QIcon icon = edsDeviceIcon(info.iconImage, edsPath, info.icon, info.prodname, QString());
    leaf->setIcon(0, icon.isNull() ? sharedIcon(kDeviceIcon) : icon);
    if (select) {
        vendor->setExpanded(true);
        deviceTree->clearSelection();
        deviceTree->setCurrentItem(leaf);
        leaf->setSelected(true);
        deviceTree->scrollToItem(leaf);
    }
    return leaf;
}

// Runs all checks on the source before anything is written to the library. The path and info
// outputs are set only on success; the error outputs are filled on failure and cleared on success.
bool EipConfigWidget::importEdsFile(const QString &sourcePath, QString *libraryPath, EipEdsDeviceInfo *infoOut,
                                    QString *errorCode, QString *errorMessage)
{
    const QString source = QDir::cleanPath(sourcePath.trimmed());
    if (sourcePath.trimmed().isEmpty()) {
        setFailure(errorCode, errorMessage, "invalid_path", "eds_path is empty");
        return false;
    }
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists() || !sourceInfo.isFile()) {
        setFailure(errorCode, errorMessage, "invalid_path", "EDS source file does not exist or is not a file");
        return false;
    }
    if (sourceInfo.suffix().compare(QLatin1String("eds"), Qt::CaseInsensitive) != 0) {
        setFailure(errorCode, errorMessage, "invalid_path", "Only .eds files can be imported");
        return false;
    }
    EipEdsDeviceInfo info;
    if (!readEdsDeviceHeader(source, info)) {
        setFailure(errorCode, errorMessage, "eds_parse_failed", "Cannot parse EDS [Device] section");
        return false;
    }
    if (isReservedEdsVendor(info.vendname)) {
        setFailure(errorCode, errorMessage, "import_blocked", "Vendor Tessor / Third Party cannot be imported via tools");
        return false;
    }
    // The revisions become part of a file name in the library.
    if (!isPlainEdsRevision(info.majrev.trimmed()) || !isPlainEdsRevision(info.minrev.trimmed())) {
        setFailure(errorCode, errorMessage, "invalid_revision", "EDS MajRev and MinRev must be decimal numbers");
        return false;
    }
    const QString vendorFolderName = edsVendorFolderName(info.vendname);
    const QString vendorFolder = eipEdsLibraryRoot() + '/' + vendorFolderName;
    // A failed import leaves no empty vendor folder of its own behind.
    const bool vendorFolderIsNew = !QFileInfo::exists(vendorFolder);
    // Acts only if this call created the folder, so devices imported earlier are kept. It deletes
    // recursively because an icon may already have been copied when the tree update fails.
    auto dropNewVendorFolder = [&] {
        if (vendorFolderIsNew)
            QDir(vendorFolder).removeRecursively();
    };
    if (!QDir().mkpath(vendorFolder)) {
        setFailure(errorCode, errorMessage, "import_failed", "Cannot create vendor directory in EDS library");
        return false;
    }
    // Only the part before the first dot is kept: "Drive.v2.eds" with revisions 1 and 3 becomes
    // "Drive_V1_3.eds". The revision in the name lets several revisions of one file lie side by
    // side, while the same revision replaces its earlier copy.
    const QString target = QDir::cleanPath(vendorFolder + '/' + sourceInfo.fileName().section('.', 0, 0) + "_V"
                                           + info.majrev.trimmed() + '_' + info.minrev.trimmed() + ".eds");
    // QFile::copy() refuses to overwrite, so an existing file has to go first. The icon copies
    // below follow the same pattern.
    if (QFileInfo::exists(target))
        QFile::remove(target);
    if (!QFile::copy(source, target)) {
        dropNewVendorFolder();
        setFailure(errorCode, errorMessage, "import_failed", "Failed to copy EDS into the library");
        return false;
    }
    // An icon named in the EDS keeps its relative place below the vendor folder, so the entry
    // still resolves from the copy. Without an entry, an icon found beside the source is copied
    // next to the EDS. Neither result is checked, so a missing icon does not fail the import.
    if (!info.icon.isEmpty()) {
        const QString sourceIcon = resolveEdsIconFile(source, info.icon);
        const QString targetIcon = edsIconInside(vendorFolder, info.icon);
        if (!sourceIcon.isEmpty() && !targetIcon.isEmpty()) {
            QDir().mkpath(QFileInfo(targetIcon).absolutePath());
            QFile::remove(targetIcon);
            QFile::copy(sourceIcon, targetIcon);
        }
    } else {
        const QString besideIcon = findIconBesideEds(source, info.prodname, QString());
        if (!besideIcon.isEmpty()) {
            const QString targetIcon = vendorFolder + '/' + QFileInfo(besideIcon).fileName();
            QFile::remove(targetIcon);
            QFile::copy(besideIcon, targetIcon);
        }
    }
    if (!addEdsDeviceToTree(info, target, vendorFolderName, false)) {
        QFile::remove(target);
        dropNewVendorFolder();
        setFailure(errorCode, errorMessage, "import_failed", "EDS copied but device tree update failed");
        return false;
    }
    if (libraryPath)
        *libraryPath = target;
    if (infoOut)
        *infoOut = info;
    if (errorCode)
        errorCode->clear();
    if (errorMessage)
        errorMessage->clear();
    return true;
}

// Deletes a library file, its icon and any folders left empty. False means only that the path was
// empty; a file that is already gone still has its empty folders cleared and gives true.
bool EipConfigWidget::removeEdsFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Only files of the library are ever deleted, whoever asks.
    if (!isInsideEdsLibrary(path)) {
        qWarning("removeEdsFile: %s is outside the EDS library; nothing removed", qPrintable(path));
        return true;
    }
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString folder = QFileInfo(clean).absolutePath();
    if (QFileInfo::exists(clean)) {
        EipEdsDeviceInfo info;
        // The header has to be read before the file is deleted, since the icon is found through
        // its icon entry or product name.
        if (readEdsDeviceHeader(clean, info)) {
            if (!info.icon.isEmpty()) {
                const QString icon = edsIconInside(folder, info.icon);
                if (!icon.isEmpty() && QFileInfo::exists(icon) && isInsideEdsLibrary(icon))
                    QFile::remove(icon);
            } else {
                // An icon without an entry in the EDS is matched by its location, so another EDS
                // in the same folder may depend on it. It is removed only with the last EDS there.
                bool otherEds = false;
                for (const QFileInfo &f : QDir(folder).entryInfoList({"*.eds", "*.EDS"}, QDir::Files))
                    if (QDir::cleanPath(f.absoluteFilePath()) != clean)
                        otherEds = true;
                if (!otherEds) {
                    const QString icon = findIconBesideEds(clean, info.prodname, QString());
                    if (!icon.isEmpty() && isInsideEdsLibrary(icon))
                        QFile::remove(icon);
                }
            }
        }
        QFile::remove(clean);
    }
    const QString root = QDir::cleanPath(eipEdsLibraryRoot());
    QString candidate = folder;
    // Climbs from the file's folder and stops at the first one that is not empty. After root/Acme
    // has been removed the candidate is the root, which fails the prefix test, so the root stays.
    // Hidden and system entries count as content.
    while (candidate.startsWith(root + '/')) {
        QDir dir(candidate);
        if (!dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty())
            break;
        if (!QDir().rmdir(candidate))
            break;
        candidate = QFileInfo(candidate).absolutePath();
    }
    return true;
}

// Removes one device, or all devices of a vendor when given the vendor item. The items are
// deleted, so the pointer passed in must not be used afterwards. Devices placed on the canvas are
// not removed here, only redrawn and laid out again.
void EipConfigWidget::uninstallTreeItem(QTreeWidgetItem *item)
{
    QTreeWidgetItem *top = topLevelOf(item);
    if (!top || isReservedEdsVendor(top->text(0)))
        return;
    QList<QTreeWidgetItem *> targets;
    if (item != top) {
        // Climbs to the direct child of the vendor, because that is the level that carries the EDS
        // path.
        QTreeWidgetItem *t = item;
        while (t->parent() != top)
            t = t->parent();
        targets.append(t);
    } else {
        // The children are collected first because deleting an item takes it out of its parent and
        // would shift the indexes during the loop.
        for (int i = 0; i < top->childCount(); ++i)
            targets.append(top->child(i));
    }
    for (QTreeWidgetItem *t : targets) {
        const QString path = t->data(0, 256).toString();
        if (!path.isEmpty())
            removeEdsFile(path);
        delete t;
    }
    // With the last device gone, the vendor's folder is deleted along with whatever is left in it.
    // The stored folder name is preferred, and the name derived from the label is used only if
    // none was stored.
    if (top->childCount() == 0) {
        QString name = top->data(0, 256).toString();
        if (name.isEmpty())
            name = edsVendorFolderName(top->text(0));
        const QString folder = QDir::cleanPath(eipEdsLibraryRoot() + '/' + name);
        if (!name.isEmpty() && QFileInfo(folder).isDir()) {
            if (isInsideEdsLibrary(folder))
                QDir(folder).removeRecursively();
            else
                qWarning("uninstall: %s is outside the EDS library; kept", qPrintable(folder));
        }
        delete top;
    }
    for (EipDeviceItem *d : allDeviceItems())
        d->update();
    layoutBus();
}

void EipConfigWidget::onImportEds()
{
    const QStringList files = QFileDialog::getOpenFileNames(this, tr("Import EDS File"), QString(), tr("EDS Files (*.eds)"));
    if (!files.isEmpty())
        importEdsFiles(files);
}

void EipConfigWidget::importEdsFiles(const QStringList &files)
{
    int ok = 0, failed = 0;
    QTreeWidgetItem *remembered = nullptr;
    for (const QString &file : files) {
        QString libraryPath;
        if (!importEdsFile(file, &libraryPath)) {
            ++failed;
            continue;
        }
        ++ok;
        // Remembers the leaf of the first file that was imported, matched by the path the import
        // stored in it. Later imports add or reuse leaves without deleting them, so the pointer
        // holds until the loop ends.
        for (int i = 0; i < deviceTree->topLevelItemCount() && !remembered; ++i) {
            QTreeWidgetItem *top = deviceTree->topLevelItem(i);
            for (int j = 0; j < top->childCount(); ++j)
                if (top->child(j)->data(0, 256).toString() == libraryPath)
                    remembered = top->child(j);
        }
    }
    if (remembered) {
        remembered->parent()->setExpanded(true);
        deviceTree->clearSelection();
        deviceTree->setCurrentItem(remembered);
        remembered->setSelected(true);
        deviceTree->scrollToItem(remembered);
    }
    // An empty list would also count as success here, with zero files; onImportEds() avoids that
    // by not calling at all when nothing was chosen.
    if (failed == 0)
        ModernMessageBox::information(this, tr("Success"), tr("Imported %1 EDS file(s) successfully.").arg(ok));
    else if (ok > 0)
        ModernMessageBox::warning(this, tr("Import"), tr("Imported %1 EDS file(s); %2 failed.").arg(ok).arg(failed));
    else
        ModernMessageBox::warning(this, tr("Error"), tr("Failed to import EDS file(s)."));
}

// Shows a checkable copy of the imported part of the tree, then maps the checked rows back to the
// real items. Nothing is deleted until the user has confirmed.
void EipConfigWidget::onUninstallEds()
{
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Uninstall EDS File"));
    dialog.resize(420, 480);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(tr("Select imported EDS devices to uninstall:"), &dialog));
    auto *tree = new QTreeWidget(&dialog);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    tree->setUniformRowHeights(true);
    layout->addWidget(tree, 1);
    for (int i = 0; i < deviceTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = deviceTree->topLevelItem(i);
        if (isReservedEdsVendor(top->text(0)) || top->childCount() == 0)
            continue;
        auto *vendor = new QTreeWidgetItem(tree, {top->text(0)});
        vendor->setIcon(0, top->icon(0));
        // With auto-tristate the vendor's box follows its children: ticking all three devices of a
        // vendor makes the vendor checked, and ticking two leaves it partially checked.
        vendor->setFlags(vendor->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        vendor->setCheckState(0, Qt::Unchecked);
        vendor->setData(0, 256, top->data(0, 256));
        for (int j = 0; j < top->childCount(); ++j) {
            auto *child = new QTreeWidgetItem(vendor, {top->child(j)->text(0)});
            child->setIcon(0, top->child(j)->icon(0));
            child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
            child->setCheckState(0, Qt::Unchecked);
            child->setData(0, 256, top->child(j)->data(0, 256));
        }
        vendor->setExpanded(true);
    }
    if (tree->topLevelItemCount() == 0) {
        ModernMessageBox::information(this, tr("Uninstall EDS File"), tr("No imported EDS devices to uninstall."));
        return;
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Uninstall"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QList<QTreeWidgetItem *> vendorTargets, deviceTargets;
    int count = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *dv = tree->topLevelItem(i);
        QTreeWidgetItem *lib = nullptr;
        for (int k = 0; k < deviceTree->topLevelItemCount() && !lib; ++k)
            if (deviceTree->topLevelItem(k)->text(0) == dv->text(0))
                lib = deviceTree->topLevelItem(k);
        if (!lib)
            continue;
        // A fully checked vendor is taken as one target and its children are not listed
        // separately, which keeps a device from being queued twice. The count still goes by
        // devices, so a vendor with three adds 3.
        if (dv->checkState(0) == Qt::Checked) {
            vendorTargets.append(lib);
            count += qMax(dv->childCount(), 1);
            continue;
        }
        for (int j = 0; j < dv->childCount(); ++j) {
            QTreeWidgetItem *dc = dv->child(j);
            if (dc->checkState(0) != Qt::Checked)
                continue;
            const QString path = dc->data(0, 256).toString();
            for (int k = 0; k < lib->childCount(); ++k) {
                QTreeWidgetItem *c = lib->child(k);
                if (c->text(0) == dc->text(0) || (!path.isEmpty() && c->data(0, 256).toString() == path)) {
                    deviceTargets.append(c);
                    ++count;
                    break;
                }
            }
        }
    }
    if (vendorTargets.isEmpty() && deviceTargets.isEmpty()) {
        ModernMessageBox::information(this, tr("Uninstall EDS File"), tr("Please select at least one EDS device."));
        return;
    }
    if (ModernMessageBox::question(this, tr("Uninstall EDS File"), tr("Uninstall %1 selected EDS item(s)?").arg(count),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    for (QTreeWidgetItem *v : vendorTargets)
        uninstallTreeItem(v);
    for (QTreeWidgetItem *d : deviceTargets) {
        // A device whose vendor went in this batch is gone with it.
        if (!vendorTargets.contains(topLevelOf(d)))
            uninstallTreeItem(d);
    }
}

void EipConfigWidget::onDeviceTreeContextMenuRequested(const QPoint &pos)
{
    QTreeWidgetItem *item = deviceTree->itemAt(pos);
    if (!item || isReservedEdsVendor(topLevelOf(item)->text(0)))
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("blackmenu"));
    QAction *uninstall = menu.addAction(tr("Uninstall"));
    // The position is relative to the viewport, not to the tree widget with its frame, so the
    // viewport has to map it. Closing the menu without a choice returns null and ends here as
    // well.
    if (menu.exec(deviceTree->viewport()->mapToGlobal(pos)) != uninstall)
        return;
    const QString question = item->parent() ? tr("Uninstall device \"%1\"?").arg(item->text(0))
                                            : tr("Uninstall vendor \"%1\" and all imported EDS under it?").arg(item->text(0));
    if (ModernMessageBox::question(this, tr("Uninstall"), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes)
        uninstallTreeItem(item);
}

// Hides an item unless it or something below it contains the filter text, and reports whether it
// stays visible. An empty filter matches everything, so clearing the text shows all items and
// leaves the parents expanded.
static bool filterItem(QTreeWidgetItem *item, const QString &filter)
{
    const bool matches = filter.isEmpty() || item->text(0).contains(filter, Qt::CaseInsensitive);
    bool childShown = false;
    // The recursive call stands on the left of the || on purpose: the other way round, a first
    // visible child would stop the remaining ones from being filtered.
    for (int i = 0; i < item->childCount(); ++i)
        childShown = filterItem(item->child(i), filter) || childShown;
    item->setHidden(!(matches || childShown));
    if (childShown)
        item->setExpanded(true);
    return matches || childShown;
}

void EipConfigWidget::onDeviceTreeFilterTextChanged(const QString &text)
{
    const QString filter = text.trimmed();
    for (int i = 0; i < deviceTree->topLevelItemCount(); ++i)
        filterItem(deviceTree->topLevelItem(i), filter);
}

// Places the device in the first free slot, with the same payload decoding as other uses of a tree
// item. Grouping items are not draggable, so a double-click on them adds nothing.
void EipConfigWidget::onDeviceTreeItemDoubleClicked(QTreeWidgetItem *item, int)
{
    if (!draggable(item))
        return;
    int lane = 0, slot = 0;
    findFirstFreeSlot(lane, slot);
    // Slots lie 180 units apart starting at 120, so slot 0 gives x = 120 and slot 2 gives x = 480;
    // the y value is 90 below the lane's own position.
    addDeviceFromPayload(payloadFromTreeItem(item), QPointF(slot * 180 + 120, laneY(lane) + 90));
}
