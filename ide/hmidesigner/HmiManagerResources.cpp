// The project's resource files: writing, importing with the SVG check,
// listing with their users, removing, the built-in scene copies and
// gallery, the component catalogue, the hover preview and the content
// signature of screens.
#include "HmiManagerFrame.h"

#include "HmiAiTable.h"
#include "HmiIds.h"
#include "HmiScreenEditor.h"

#include <app/Global.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <project/ProjectMag.h>

#include <tavrel/catalog/HmiCatalogDiscovery.h>
#include <tavrel/paint/HmiPaintHelpers.h>
#include <tavrel/store/HmiPackFiles.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Where the gallery drawings sit among the program's Qt resources, and the key prefix under which
// a project keeps its copies. ensureBuiltinScene copies from the first to the second.
const char kSceneFolder[] = ":/hmi/gallery/scenes";
const char kBuiltinScenes[] = "resources/scenes/builtin/";

// A file that cannot be opened gives an empty array, the same as an empty file; the callers here
// take both to mean that there is no drawing.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

constexpr quint64 kFnvOffset = 14695981039346656037ULL;
constexpr quint64 kFnvPrime = 1099511628211ULL;

// FNV-1a: each byte is mixed in by XOR before the multiplication, which wraps around at 64 bits.
// The result depends on the order of the bytes, so callers have to feed fields in a fixed order.
void fnvBytes(quint64 *hash, const QByteArray &bytes)
{
    for (const char c : bytes) {
        *hash ^= quint8(c);
        *hash *= kFnvPrime;
    }
}

void fnvText(quint64 *hash, const QString &text)
{
    // The 0xFF afterwards marks where the text ends, so that "ab" then "c" hashes differently from
    // "a" then "bc". UTF-8 text holds no such byte.
    fnvBytes(hash, text.toUtf8());
    *hash ^= 0xFF;
}

// Mixes the low 32 bits, lowest byte first, which gives the same hash on machines of either byte
// order: 258 goes in as 2, 1, 0, 0. Higher bits are dropped.
void fnvInt(quint64 *hash, qint64 value)
{
    const quint32 v = quint32(value);
    QByteArray bytes(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((v >> (8 * i)) & 0xFF);
    fnvBytes(hash, bytes);
}

// A label not laid out yet has no size of its own to scale a picture to.
QSize previewSize(const QLabel *preview)
{
    // The larger of each dimension is taken: a label of 100 x 300 gives 280 x 300.
    return preview->size().expandedTo(QSize(280, 200));
}

const char kPreviewStyle[] = "QLabel { background: palette(base); border: 1px solid palette(mid); }";

// The preview and description labels of a gallery, stacked in side.
QPair<QLabel *, QLabel *> addGalleryPreview(QWidget *host, QVBoxLayout *side, int previewWidth = 280,
                                            int descriptionHeight = 64)
{
    auto *preview = new QLabel(host);
    preview->setObjectName(QStringLiteral("galleryPreview"));
    preview->setAlignment(Qt::AlignCenter);
    preview->setMinimumWidth(previewWidth);
    preview->setStyleSheet(QLatin1String(kPreviewStyle));
    auto *description = new QLabel(host);
    description->setObjectName(QStringLiteral("galleryDescription"));
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    description->setMinimumHeight(descriptionHeight);
    side->addWidget(preview, 1);
    side->addWidget(description);
    return {preview, description};
}

// The scene gallery's items: the label, else the file name, searched on
// label, file name and summary.
void fillSceneList(QListWidget *list, const QVector<HmiSceneCatalogEntry> &listing, const QString &filterText)
{
    // Clearing drops the current item too, so a connected preview is told of a null item; the
    // caller selects a row afterwards.
    list->clear();
    const QString filter = filterText.trimmed().toLower();
    for (const HmiSceneCatalogEntry &entry : listing) {
        const QString text = entry.title.isEmpty() ? entry.file : entry.title;
        if (!filter.isEmpty()
            && !(text + QLatin1Char(' ') + entry.file + QLatin1Char(' ') + entry.description).toLower().contains(filter))
            continue;
        // Giving the list as parent adds the item to it. The two data roles carry the file name
        // and the description to showScenePreview, since the visible text may be a title.
        auto *item = new QListWidgetItem(text, list);
        item->setData(Qt::UserRole, entry.file);
        item->setData(Qt::UserRole + 1, entry.description);
        item->setToolTip(entry.description.isEmpty() ? entry.file : entry.description + QLatin1Char('\n') + entry.file);
    }
}

// Fills both labels from the roles set by fillSceneList. The picture falls back step by step: the
// drawing, else its node ids, else the file name. The node ids go into the description as well,
// and into the tooltip when nodesTip is set.
void showScenePreview(QListWidgetItem *item, QLabel *preview, QLabel *description, bool nodesTip)
{
    // There is no current item after the list is cleared or when a filter matches nothing.
    if (!item) {
        preview->setPixmap(QPixmap());
        preview->clear();
        description->clear();
        return;
    }
    const QString file = item->data(Qt::UserRole).toString();
    const QString about = item->data(Qt::UserRole + 1).toString();
    QString text = about.isEmpty() ? QString() : about + QLatin1Char('\n');
    text += QCoreApplication::translate("HmiManagerFrame", "File: %1").arg(file);
    const QByteArray bytes = readAll(QLatin1String(kSceneFolder) + QLatin1Char('/') + file);
    if (bytes.isEmpty()) {
        preview->setPixmap(QPixmap());
        preview->setText(file);
        description->setText(text);
        return;
    }
    const QString nodes = hmiSceneSvgNodeIds(bytes).join(QStringLiteral(", "));
    const QPixmap pixmap = hmiAssetPixmap(bytes, file);
    if (pixmap.isNull()) {
        preview->setPixmap(QPixmap());
        preview->setText(nodes.isEmpty() ? file : nodes);
    } else {
        preview->setPixmap(pixmap.scaled(previewSize(preview), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    if (nodesTip)
        preview->setToolTip(QCoreApplication::translate("HmiManagerFrame", "Nodes: %1").arg(nodes));
    if (!nodes.isEmpty())
        text += QLatin1Char('\n') + QCoreApplication::translate("HmiManagerFrame", "Nodes: %1").arg(nodes);
    description->setText(text);
}

// Reads the list's current item instead of taking one, so it can be called by hand after a fill
// whose signals were blocked. The three roles come from hmiFillSkinGalleryList.
void showSkinPreview(QListWidget *list, QLabel *preview, QLabel *details)
{
    QListWidgetItem *item = list->currentItem();
    if (!item) {
        preview->setPixmap(QPixmap());
        preview->clear();
        details->clear();
        return;
    }
    const QString id = item->data(Qt::UserRole).toString();
    const QString summary = item->data(Qt::UserRole + 1).toString();
    const QString style = item->data(Qt::UserRole + 2).toString();
    QImage image;
    image.loadFromData(HmiCatalogDiscovery::builtinControlSkinBytes(id));
    // Bytes that do not load as an image, such as none at all, leave the id in place of the
    // picture.
    if (image.isNull()) {
        preview->setPixmap(QPixmap());
        preview->setText(id);
    } else {
        preview->setPixmap(QPixmap::fromImage(image).scaled(previewSize(preview), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    QString text = summary.isEmpty() ? QString() : summary + QLatin1Char('\n');
    text += QCoreApplication::translate("HmiManagerFrame", "Id: %1").arg(id);
    if (!style.isEmpty())
        text += QLatin1Char('\n') + QCoreApplication::translate("HmiManagerFrame", "Style: %1").arg(style);
    details->setText(text);
}

// The filter, skin list and preview of a skin gallery, filled and wired.
QListWidget *addSkinPanel(QWidget *host, QVBoxLayout *layout, const QJsonArray &entries, int previewWidth,
                          int detailsHeight)
{
    auto *filter = new QLineEdit(host);
    filter->setObjectName(QStringLiteral("skinFilter"));
    filter->setPlaceholderText(QCoreApplication::translate("HmiManagerFrame", "Filter by name, id, or style…"));
    layout->addWidget(filter);
    auto *middle = new QHBoxLayout;
    auto *list = new QListWidget(host);
    list->setObjectName(QStringLiteral("skinList"));
    middle->addWidget(list, 1);
    auto *side = new QVBoxLayout;
    const QPair<QLabel *, QLabel *> labels = addGalleryPreview(host, side, previewWidth, detailsHeight);
    middle->addLayout(side, 1);
    layout->addLayout(middle, 1);
    QLabel *preview = labels.first;
    QLabel *details = labels.second;
    // The first fill runs before the connection is made, so its selection does not reach the
    // preview; the call at the end shows it instead.
    hmiFillSkinGalleryList(list, entries, QString(), QString());
    QObject::connect(list, &QListWidget::currentItemChanged, host, [=] { showSkinPreview(list, preview, details); });
    QObject::connect(filter, &QLineEdit::textChanged, host, [=](const QString &text) {
        // The selected id is kept so that the skin stays selected while it still matches the
        // filter.
        const QString keep = list->currentItem() ? list->currentItem()->data(Qt::UserRole).toString() : QString();
        {
            // Refilling can change the current item several times; with the list silent, the
            // preview is drawn once, after the fill.
            const QSignalBlocker blocker(list);
            hmiFillSkinGalleryList(list, entries, text, keep);
        }
        showSkinPreview(list, preview, details);
    });
    if (list->count() > 0)
        showSkinPreview(list, preview, details);
    return list;
}


} // namespace

// ---------------------------------------------------------------- free functions

QString hmiResourceKind(const QString &path)
{
    // Only the suffix counts, not the content: resources/Logo.PNG is an Image, a file without
    // suffix is Other.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("svg"))
        return QStringLiteral("SVG");
    if (QStringList{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp"),
                    QStringLiteral("gif")}
            .contains(suffix))
        return QStringLiteral("Image");
    return QStringLiteral("Other");
}

// Stops at KB: 1023 gives "1023 B", 1536 gives "1.5 KB" and 2097152 gives "2048.0 KB".
QString hmiFormatFileSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

// Turns a picture file into a pixmap, or a null one if it cannot be read. The path matters only
// for telling SVG from the rest; raster formats are recognised from the bytes.
QPixmap hmiAssetPixmap(const QByteArray &bytes, const QString &path)
{
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(bytes);
        if (!renderer.isValid())
            return QPixmap();
        // A drawing without a usable size of its own is taken as 320 x 200.
        QSize size = renderer.defaultSize();
        if (size.width() < 1 || size.height() < 1)
            size = QSize(320, 200);
        // Fitted into 420 x 240, growing small drawings too: 100 x 100 becomes 240 x 240. A very
        // flat one of 10000 x 1 would come out as 420 x 0, and a pixmap with no height cannot be
        // painted on, so each side is at least 1.
        size = size.scaled(420, 240, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        QPixmap pixmap(size);
        // A new pixmap has undefined content, and the drawing may not cover all of it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        return pixmap;
    }
    QImage image;
    image.loadFromData(bytes);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

// Turns an element type into the project key of its drawing: Scene_pump becomes
// resources/scenes/builtin/pump.svg. The 6 is the length of the Scene_ prefix.
QString builtinSceneResourcePath(const QString &type)
{
    if (!isBuiltinSceneType(type))
        return QString();
    const QString name = type.trimmed().mid(6).trimmed();
    // A slash would lead out of the one folder the copies lie in.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QString();
    return QLatin1String(kBuiltinScenes) + name + QStringLiteral(".svg");
}

// True only for a copy that still equals the gallery's drawing byte for byte.
// purgeUnusedBuiltinScenes relies on this: a drawing that was changed could not be fetched from
// the gallery again.
bool hmiIsUnchangedBuiltinScene(const QHash<QString, QByteArray> &files, const QString &path)
{
    if (!path.startsWith(QLatin1String(kBuiltinScenes)) || !path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        return false;
    const QByteArray bytes = files.value(path);
    const QString rest = path.mid(int(qstrlen(kBuiltinScenes)));
    if (bytes.isEmpty() || rest.isEmpty() || rest.contains(QLatin1Char('/')) || rest.contains(QLatin1Char('\\')))
        return false;
    const QByteArray builtin = readAll(QLatin1String(kSceneFolder) + QLatin1Char('/') + rest);
    return !builtin.isEmpty() && builtin == bytes;
}

QVector<HmiSceneCatalogEntry> builtinSceneCatalog()
{
    // The macro only marks the texts for translation. They are translated when the list is built
    // below, so each call follows the language then installed.
    static const char *const entries[][3] = {
        {"pipe_h.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Horizontal pipe"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "Straight horizontal process pipe with a movable flow marker.")},
        {"pipe_v.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Vertical pipe"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "Straight vertical process pipe with a movable flow marker.")},
        {"elbow.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Elbow"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "90-degree pipe elbow for turning a process line.")},
        {"pipe_tee.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Pipe tee"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "T-junction pipe for splitting or combining flow.")},
        {"valve_2way.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Two-way valve"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "Two-port valve body with a movable disc for open/close.")},
        {"valve_gate.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Gate valve"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "Gate valve with a rising stem gate for isolation.")},
        {"butterfly.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Butterfly valve"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "Butterfly valve with a rotating disc for throttling.")},
        {"tank_level.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Tank with level"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "Process tank whose fill height can track a level variable.")},
        {"hopper.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Hopper"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "Conical hopper with a level band for bulk material.")},
        {"float_level.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Float level"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "Sight-glass style chamber with a floating ball.")},
        {"pump.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Pump"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "Centrifugal pump with a spinning impeller.")},
        {"motor.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Motor"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "Electric motor body with a rotating shaft.")},
        {"fan.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Fan"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "Axial fan with spinning blades for air or gas.")},
        {"conveyor.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Conveyor"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "Belt conveyor with a movable item marker.")},
        {"mixer.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Mixer"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "Mixing vessel with a rotating agitator.")},
        {"compressor.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Compressor"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "Compressor housing with a rotating rotor.")},
        {"screw.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Screw conveyor"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "Screw trough with a rotating flight for solids.")},
        {"damper.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Damper"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "Air damper with a rotating vane.")},
        {"cylinder.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Cylinder"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "Pneumatic cylinder with a movable rod.")},
        {"heat_exchanger.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Heat exchanger"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "Shell heat exchanger with an internal flow marker.")},
        {"gauge.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Gauge"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "Analog gauge dial with a rotating needle.")},
        {"indicator.svg", QT_TRANSLATE_NOOP("HmiManagerFrame", "Indicator lamp"),
         QT_TRANSLATE_NOOP("HmiManagerFrame", "Status lamp whose fill color can follow a variable.")},
    };
    QVector<HmiSceneCatalogEntry> catalog;
    for (const auto &entry : entries)
        catalog.append({QString::fromLatin1(entry[0]), QCoreApplication::translate("HmiManagerFrame", entry[1]),
                        QCoreApplication::translate("HmiManagerFrame", entry[2])});
    return catalog;
}

// Joins the described scenes with those actually present: first the catalogue's entries whose file
// exists, in catalogue order, then the other SVG files by name, with the file name as title. A
// described scene without a file is left out.
QVector<HmiSceneCatalogEntry> hmiSceneGalleryListing()
{
    const QStringList files = QDir(QLatin1String(kSceneFolder)).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    QVector<HmiSceneCatalogEntry> listing;
    QStringList listed;
    for (const HmiSceneCatalogEntry &entry : builtinSceneCatalog()) {
        if (files.contains(entry.file)) {
            listing.append(entry);
            listed.append(entry.file);
        }
    }
    for (const QString &file : files) {
        if (!listed.contains(file))
            listing.append({file, file, QString()});
    }
    return listing;
}

// A hash over the screen's fields and elements, so that a change to them shows as a different
// number. The order of elements matters, and pictures count here only by their paths;
// hmiMixAssetSignature adds their content.
quint64 hmiDocumentSignature(const HmiDocument &document)
{
    quint64 hash = kFnvOffset;
    for (const QString &text : {document.screenId, document.kind, document.background, document.templateScreenId})
        fnvText(&hash, text);
    fnvInt(&hash, document.width);
    fnvInt(&hash, document.height);
    fnvInt(&hash, document.elements.size());
    for (const HmiElement &element : document.elements) {
        fnvText(&hash, element.id);
        fnvText(&hash, element.type);
        for (const int value : {element.x, element.y, element.w, element.h, element.z})
            fnvInt(&hash, value);
        // QJsonObject keeps its keys sorted, so the order in which properties were set makes no
        // difference.
        fnvBytes(&hash, QJsonDocument(element.props).toJson(QJsonDocument::Compact));
        fnvBytes(&hash, QJsonDocument(element.params).toJson(QJsonDocument::Compact));
    }
    return hash;
}

namespace {

// Gives the MD5 of a picture, from the cache when possible. Same address and same size prove the
// same content without reading it: the cache holds a QByteArray sharing the buffer, so the buffer
// cannot be freed and its address reused, and a write through another copy detaches to a new
// buffer first.
QByteArray assetDigest(const QString &path, const QByteArray &bytes, HmiAssetDigests *digests)
{
    if (!digests)
        return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    const auto known = digests->constFind(path);
    if (known != digests->constEnd() && known->first.constData() == bytes.constData()
        && known->first.size() == bytes.size())
        return known->second;
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    digests->insert(path, qMakePair(bytes, digest));
    return digest;
}

} // namespace

void hmiMixAssetSignature(quint64 *signature, const HmiDocument &document, const QHash<QString, QByteArray> &files,
                          HmiAssetDigests *digests)
{
    if (!signature)
        return;
    // Removed or renamed pictures give their held bytes back.
    if (digests) {
        // erase returns the next position, as the erased iterator can no longer be advanced.
        for (auto it = digests->begin(); it != digests->end();)
            it = files.contains(it.key()) ? std::next(it) : digests->erase(it);
    }
    // A picture used twice is mixed in twice. A path the project lacks adds nothing, so its later
    // arrival changes the signature.
    for (const HmiElement &element : document.elements) {
        for (const char *prop : kHmiPictureProps) {
            const QString path = element.propString(QLatin1String(prop)).trimmed();
            if (path.isEmpty())
                continue;
            const auto it = files.constFind(path);
            if (it == files.constEnd())
                continue;
            const QByteArray &bytes = it.value();
            fnvInt(signature, bytes.size());
            // An empty picture has no byte to take below; its size 0 is already mixed in.
            if (bytes.isEmpty())
                continue;
            // First, middle and last byte: for 5 bytes these are the indexes 0, 2 and 4, for a
            // single byte it is index 0 three times.
            for (const int index : {0, int(bytes.size() / 2), int(bytes.size() - 1)})
                fnvInt(signature, quint8(bytes.at(index)));
            // A picture edited in place at the same size must change the signature too.
            fnvBytes(signature, assetDigest(path, bytes, digests));
        }
    }
}

// ---------------------------------------------------------------- the file map

bool HmiManagerFrame::writeResourceFile(const QString &path, const QByteArray &bytes)
{
    // Its callers name only paths a picture may take, and say so themselves.
    if (!HmiPictureCommands::pathRefusal(path).isEmpty())
        return false;
    // A path refused above fails without a message, but a refusal by the write itself is shown to
    // the user here.
    const HmiPictureCommandResult written = HmiPictureCommands(store).write(path, bytes);
    if (!written.taken()) {
        showWarning(written.refusal);
        return false;
    }
    return true;
}

// A file that may not be removed is passed over in silence; only a refusal at the removal itself
// is shown. Callers get false for both.
bool HmiManagerFrame::removeResourceFile(const QString &path)
{
    HmiPictureCommands pictures(store);
    if (!pictures.removalRefusal(path).isEmpty())
        return false;
    const HmiPictureCommandResult removed = pictures.remove(path);
    if (!removed.taken()) {
        showWarning(removed.refusal);
        return false;
    }
    return true;
}

// Saves the store into the folder and then deletes the files of removed resources. The save comes
// first, so a failed one returns before any of them is deleted.
bool HmiManagerFrame::writePack(HmiProjectStore &store, const QSet<QString> &removedResources, const QString &hmiFolder,
                                bool projectForm, QString *error)
{
    if (!store.saveToFolder(hmiFolder, error, projectForm))
        return false;
    for (const QString &path : removedResources) {
        // A path removed and later added again is back in the store, and its file must stay. The
        // second test keeps the deletion inside the HMI folder.
        if (!store.assets().contains(path) && Hmi::packPathIsRelativeInside(path))
            QFile::remove(QDir(hmiFolder).filePath(path));
    }
    return true;
}

// Builds the whole table anew from the store. Column 0 holds the path, which the deletion and the
// hover preview read back as the key of the file.
void HmiManagerFrame::refreshResourcesPage()
{
    if (!resourceTable.built())
        return;
    // The selection is kept by path, because rows shift when files come or go.
    const int current = resourceTable->currentRow();
    const QString remembered =
        current >= 0 && resourceTable->item(current, 0) ? resourceTable->item(current, 0)->text() : QString();
    resourceTable->setRowCount(0);
    QStringList keys;
    for (auto it = store.assets().constBegin(); it != store.assets().constEnd(); ++it) {
        if (it.key().startsWith(QLatin1String("resources/")))
            keys.append(it.key());
    }
    // The asset hash has no fixed order, so without sorting the rows could jump about between
    // refreshes.
    std::sort(keys.begin(), keys.end());
    resourceTable->setRowCount(keys.size());
    for (int row = 0; row < keys.size(); ++row) {
        const QString &key = keys.at(row);
        const QByteArray &bytes = store.assets()[key];
        const QString nodes = key.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)
                                  ? hmiSceneSvgNodeIds(bytes).join(QStringLiteral(", "))
                                  : QString();
        const QStringList texts{key, hmiResourceKind(key), hmiFormatFileSize(bytes.size()), nodes,
                                HmiPictureCommands(store).users(key).join(QStringLiteral(", "))};
        for (int column = 0; column < texts.size(); ++column)
            resourceTable->setItem(row, column, new QTableWidgetItem(texts.at(column)));
        if (key == remembered)
            resourceTable->selectRow(row);
    }
    resourceTable->resizeColumnToContents(0);
    // The hovered row may now be another file, and the new rows have not been through the page's
    // search yet.
    hideAssetHoverPreview();
    applyPageSearch(resourceTable);
}

void HmiManagerFrame::importResourceTriggered()
{
    if (refusedWhileReadOnly())
        return;
    const QString file = QFileDialog::getOpenFileName(dialogParent(), tr("Import resource"), QString(),
                                                      tr("Images (*.png *.jpg *.jpeg *.bmp *.svg)"));
    if (file.isEmpty())
        return;
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        showWarning(tr("Cannot read the selected file."));
        return;
    }
    const QByteArray bytes = input.readAll();
    // Spaces in the name become underscores: "main pump.svg" is stored as resources/main_pump.svg,
    // if that path is free.
    const QString name = QFileInfo(file).fileName().replace(QLatin1Char(' '), QLatin1Char('_'));
    if (name.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QString reason;
        // An SVG is checked before it enters the store; raster images go in as they are.
        if (!hmiSceneSvgIsSafe(bytes, &reason)) {
            showWarning(tr("This SVG is not allowed: %1").arg(reason));
            return;
        }
    }
    const QString key = HmiPictureCommands(store).freePath(QStringLiteral("resources/") + name);
    if (key.isEmpty() || !writeResourceFile(key, bytes))
        return;
    refreshResourcesPage();
    rebuildEditorCanvases();
}

void HmiManagerFrame::deleteResourceTriggered()
{
    if (refusedWhileReadOnly())
        return;
    // The table may not exist until its page is built, so it is tested before use.
    const int row = resourceTable ? resourceTable->currentRow() : -1;
    const QString path = row >= 0 && resourceTable->item(row, 0) ? resourceTable->item(row, 0)->text() : QString();
    if (path.isEmpty()) {
        showWarning(tr("Select a resource first."));
        return;
    }
    // The question names what uses the picture, so the user knows what would lose it; No is the
    // default answer.
    const QStringList users = HmiPictureCommands(store).users(path);
    const QString question = users.isEmpty()
                                 ? tr("Delete resource %1?").arg(path)
                                 : tr("Delete resource %1? It is used by: %2").arg(path, users.join(QStringLiteral(", ")));
    if (ModernMessageBox::question(dialogParent(), QStringLiteral("HMI"), question, QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (!removeResourceFile(path))
        return;
    refreshResourcesPage();
    rebuildEditorCanvases();
}

// Loads the catalogue in layers: the product's, then the project's file on disk, then the XML held
// in the store. base is the folder handed along with the last two; without an owning project it
// stays the built-in one.
void HmiManagerFrame::reloadComponentCatalog()
{
    catalog = HmiCatalog::loadProduct();
    QString base = QStringLiteral(":/hmi/components");
    if (ProjectMag *owner = ownerProject()) {
        const QString hmiFolder = QDir(owner->folder).filePath(hmiRootDir());
        base = hmiFolder + QStringLiteral("/components");
        catalog.mergeProjectFile(hmiFolder + QStringLiteral("/components/catalog.xml"), base);
    }
    const QByteArray stored = store.assets().value(QStringLiteral("components/catalog.xml"));
    if (!stored.isEmpty())
        catalog.mergeProjectXml(stored, base);
}

// Makes sure the project holds the drawing for a scene type and returns its key, or an empty
// string on failure. A copy already there is kept as it is, even if edited. Nothing is shown to
// the user for a missing drawing, so the callers report an empty result themselves.
QString HmiManagerFrame::ensureBuiltinScene(const QString &type, bool rebuildEditors)
{
    const QString path = builtinSceneResourcePath(type);
    if (path.isEmpty())
        return QString();
    if (store.assets().contains(path))
        return path;
    const QString name = type.trimmed().mid(6).trimmed();
    QByteArray bytes;
    // The catalogue's own drawing for the type goes first; the gallery's file steps in when there
    // is none or it reads as empty.
    if (const HmiComponentInfo *info = catalog.find(type); info && !info->resource.isEmpty()) {
        if (info->resource.startsWith(QLatin1String(":/")) || QFileInfo::exists(info->resource))
            bytes = readAll(info->resource);
    }
    if (bytes.isEmpty())
        bytes = readAll(QLatin1String(kSceneFolder) + QLatin1Char('/') + name + QStringLiteral(".svg"));
    if (bytes.isEmpty() || !hmiSceneSvgIsSafe(bytes) || !writeResourceFile(path, bytes))
        return QString();
    refreshResourcesPage();
    if (rebuildEditors)
        rebuildEditorCanvases();
    return path;
}

// Drops gallery copies that have no users and still equal the original; ensureBuiltinScene can
// fetch them again when needed.
void HmiManagerFrame::purgeUnusedBuiltinScenes()
{
    QStringList unused;
    for (auto it = store.assets().constBegin(); it != store.assets().constEnd(); ++it) {
        // Collected first and removed in a second loop, since removing an entry while iterating
        // over the hash would break the iterator.
        if (hmiIsUnchangedBuiltinScene(store.assets(), it.key()) && HmiPictureCommands(store).users(it.key()).isEmpty())
            unused.append(it.key());
    }
    for (const QString &path : qAsConst(unused))
        removeResourceFile(path);
    if (!unused.isEmpty())
        refreshResourcesPage();
}

void HmiManagerFrame::addGalleryResourceTriggered()
{
    if (refusedWhileReadOnly())
        return;
    bool ok = false;
    const QString official = tr("Official scene gallery");
    const QString skins = tr("Control skin gallery");
    const QString choice =
        QInputDialog::getItem(dialogParent(), tr("Add from gallery"), tr("Gallery"), {official, skins}, 0, false, &ok);
    if (!ok || choice.isEmpty())
        return;
    if (choice == skins) {
        // The skin gallery has its own dialog and copies the chosen skin itself.
        openControlSkinGallery(this);
        return;
    }
    const QVector<HmiSceneCatalogEntry> listing = hmiSceneGalleryListing();
    if (listing.isEmpty()) {
        showWarning(tr("No official scene gallery is available in this build."));
        return;
    }
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(official);
    dialog.resize(720, 440);
    auto *layout = new QHBoxLayout(&dialog);
    auto *list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("sceneGalleryList"));
    fillSceneList(list, listing, QString());
    layout->addWidget(list, 1);
    auto *side = new QVBoxLayout;
    const QPair<QLabel *, QLabel *> labels = addGalleryPreview(&dialog, side);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Add to project"));
    side->addWidget(buttons);
    layout->addLayout(side, 1);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(list, &QListWidget::currentItemChanged, &dialog,
            [labels](QListWidgetItem *item) { showScenePreview(item, labels.first, labels.second, true); });
    // Set after the connection, so this first selection fills the preview.
    if (list->count() > 0)
        list->setCurrentRow(0);
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return;
    const QString file = list->currentItem()->data(Qt::UserRole).toString();
    // Read and checked here to tell the user why it fails; ensureBuiltinScene does its own check
    // and returns just an empty path.
    const QByteArray bytes = readAll(QLatin1String(kSceneFolder) + QLatin1Char('/') + file);
    if (bytes.isEmpty()) {
        showWarning(tr("Cannot read the selected file."));
        return;
    }
    QString reason;
    if (!hmiSceneSvgIsSafe(bytes, &reason)) {
        showWarning(tr("This SVG is not allowed: %1").arg(reason));
        return;
    }
    // The file name is turned into the type that ensureBuiltinScene takes: pump.svg gives
    // Scene_pump. If the project has that drawing already, the call succeeds without a second
    // copy.
    if (ensureBuiltinScene(QStringLiteral("Scene_") + QFileInfo(file).completeBaseName(), true).isEmpty())
        showWarning(tr("Cannot import the selected scene."));
}

// ---------------------------------------------------------------- hover preview

void HmiManagerFrame::trackResourceHover(QEvent *event)
{
    // Hovering is kept in two members: hoveredResourceRow, -1 for none, and lastHoverGlobalPos.
    // showAssetHoverPreview reads both when it comes to show the picture.
    if (!resourceTable)
        return;
    if (event->type() == QEvent::MouseMove) {
        auto *move = static_cast<QMouseEvent *>(event);
        lastHoverGlobalPos = move->globalPos();
        const QModelIndex index = resourceTable->indexAt(move->pos());
        const int row = index.isValid() ? index.row() : -1;
        // A new row hides the old picture and starts the wait over, as starting a running QTimer
        // restarts it. While the mouse stays in one row, the timer is left alone.
        if (row != hoveredResourceRow) {
            hoveredResourceRow = row;
            hideAssetHoverPreview();
            if (row >= 0)
                assetHoverTimer->start();
            else
                assetHoverTimer->stop();
        } else if (hoverLabel->isVisible()) {
            // Following the mouse keeps the preview on the screen, as its first placement does.
            const QScreen *screen = QGuiApplication::screenAt(lastHoverGlobalPos);
            // Where no screen is found there is no area to keep to, and the empty rectangle turns
            // the fitting off.
            hoverLabel->move(hmiHoverPopupPosition(lastHoverGlobalPos, hoverLabel->size(),
                                                   screen ? screen->availableGeometry() : QRect()));
        }
    } else if (event->type() == QEvent::Leave || event->type() == QEvent::Wheel) {
        // Scrolling moves other rows under a resting mouse, so it ends the hover as leaving does.
        // With the row reset, the next move over a row starts the wait again.
        hoveredResourceRow = -1;
        assetHoverTimer->stop();
        hideAssetHoverPreview();
    }
}

// Places the popup 16 pixels right of and below the mouse, and on the other side, 8 pixels off,
// where it would pass the screen's edge. With the mouse at (1900, 500), a popup of 280 x 200 and
// an area of 1920 x 1080 from (0, 0), 1916 + 280 passes 1920, so x is 1900 - 280 - 8 = 1612 and y
// stays 516.
QPoint hmiHoverPopupPosition(const QPoint &mouse, const QSize &popup, const QRect &area)
{
    QPoint position = mouse + QPoint(16, 16);
    if (area.isEmpty())
        return position;
    // QRect::right and bottom are the last pixel inside, one less than the edge, hence the + 1.
    if (position.x() + popup.width() > area.right() + 1)
        position.setX(mouse.x() - popup.width() - 8);
    if (position.y() + popup.height() > area.bottom() + 1)
        position.setY(mouse.y() - popup.height() - 8);
    // Done last, so that a popup too large for either side still shows its top left corner.
    position.setX(qMax(position.x(), area.left()));
    position.setY(qMax(position.y(), area.top()));
    return position;
}

// Shows the picture of the hovered row beside the mouse. The row may have gone since the hover
// began, and a file that is no picture gives a null pixmap; both hide the label.
void HmiManagerFrame::showAssetHoverPreview()
{
    if (!resourceTable || !hoverLabel || hoveredResourceRow < 0)
        return;
    const QTableWidgetItem *item = resourceTable->item(hoveredResourceRow, 0);
    if (!item) {
        hideAssetHoverPreview();
        return;
    }
    const QString path = item->text();
    const QPixmap pixmap = hmiAssetPixmap(store.assets().value(path), path);
    if (pixmap.isNull()) {
        hideAssetHoverPreview();
        return;
    }
    hoverLabel->setPixmap(pixmap.scaled(QSize(280, 200), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The label takes the picture's size first, because the placement below is worked out from it.
    hoverLabel->adjustSize();
    const QScreen *screen = QGuiApplication::screenAt(lastHoverGlobalPos);
    hoverLabel->move(hmiHoverPopupPosition(lastHoverGlobalPos, hoverLabel->size(),
                                           screen ? screen->availableGeometry() : QRect()));
    hoverLabel->show();
}

void HmiManagerFrame::hideAssetHoverPreview()
{
    if (hoverLabel)
        hoverLabel->hide();
}

// ---------------------------------------------------------------- control skins

QJsonArray HmiManagerFrame::skinGalleryEntries() const
{
    // LANGUAGE 0 is English and any other number Chinese; a missing entry converts to 0 and so
    // means English.
    const bool english = Global::instance()->params.value(QStringLiteral("LANGUAGE")).toInt() == 0;
    // Every skin: the discovery's default cap is meant for the AI's answers.
    const QJsonObject query{{QStringLiteral("locale"), english ? QStringLiteral("en") : QStringLiteral("zh")},
                            {QStringLiteral("match_cap"), 0}};
    return HmiCatalogDiscovery::run(catalog, QStringLiteral("skin"), {}, {}, query).value(QStringLiteral("matches")).toArray();
}

// Fills the list with the skins that match the filter and selects one, so a non-empty list has a
// current item afterwards. The id, summary and style go into the three roles that showSkinPreview
// reads; the dialogs take the chosen id from the first.
void hmiFillSkinGalleryList(QListWidget *list, const QJsonArray &entries, const QString &filterText, const QString &preferredId)
{
    if (!list)
        return;
    list->clear();
    const QString filter = filterText.trimmed().toLower();
    int preferredRow = -1;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const QString id = entry.value(QStringLiteral("id")).toString().trimmed();
        // A skin is copied by its id, so an entry without one could not be added.
        if (id.isEmpty())
            continue;
        auto text = [&entry](const char *key) { return entry.value(QLatin1String(key)).toString(); };
        if (!filter.isEmpty()) {
            const QString haystack = QStringList{id, text("label"), text("labelZh"), text("labelEn"), text("styleFamily"),
                                                 text("summary"), text("summaryEn")}
                                         .join(QLatin1Char(' '))
                                         .toLower();
            if (!haystack.contains(filter))
                continue;
        }
        QString label;
        // The first non-empty text wins, in this order; with none the id stands alone, otherwise
        // the row shows the label with the id in brackets.
        for (const char *key : {"label", "labelZh", "labelEn"}) {
            if (label.isEmpty())
                label = text(key);
        }
        auto *item = new QListWidgetItem(label.isEmpty() ? id : label + QStringLiteral("  (") + id + QLatin1Char(')'), list);
        item->setToolTip(id);
        item->setData(Qt::UserRole, id);
        item->setData(Qt::UserRole + 1, text("summary"));
        item->setData(Qt::UserRole + 2, text("styleFamily"));
        // The item was just added at the end, so its row is count() - 1. A preferred skin that the
        // filter hides leaves the row at -1, and the first row is selected.
        if (!preferredId.isEmpty() && id == preferredId)
            preferredRow = list->count() - 1;
    }
    if (preferredRow >= 0)
        list->setCurrentRow(preferredRow);
    else if (list->count() > 0)
        list->setCurrentRow(0);
}

// Copies skins into the project and reports on each: one result per id, in the order given, with
// ok and either the stored path or an error code. A failed id does not stop the others.
QJsonArray HmiManagerFrame::addControlSkins(const QStringList &ids, bool rebuildEditors)
{
    QJsonArray results;
    bool stored = false;
    for (const QString &raw : ids) {
        const QString id = raw.trimmed();
        QJsonObject result{{QStringLiteral("id"), id}};
        const QByteArray bytes = id.isEmpty() ? QByteArray() : HmiCatalogDiscovery::builtinControlSkinBytes(id);
        // This asks for a free path and does not look for an earlier copy; copyChosenSkin does
        // that before it calls.
        const QString path = bytes.isEmpty() ? QString() : HmiPictureCommands(store).freePath(HmiCatalogDiscovery::builtinControlSkinProjectRel(id));
        if (id.isEmpty()) {
            result.insert(QStringLiteral("ok"), false);
            result.insert(QStringLiteral("error"), QStringLiteral("empty_id"));
        } else if (bytes.isEmpty()) {
            result.insert(QStringLiteral("ok"), false);
            result.insert(QStringLiteral("error"), QStringLiteral("skin_not_found"));
        } else if (path.isEmpty() || !writeResourceFile(path, bytes)) {
            result.insert(QStringLiteral("ok"), false);
            result.insert(QStringLiteral("error"), QStringLiteral("add_asset_failed"));
        } else {
            stored = true;
            result.insert(QStringLiteral("ok"), true);
            // The three keys name the same file, as a single picture is stored per skin.
            for (const char *key : {"projectRel", "imageOff", "imageOn"})
                result.insert(QLatin1String(key), path);
        }
        results.append(result);
    }
    // Once after the loop and not per skin; if nothing was stored, there is nothing new to show.
    if (stored) {
        refreshResourcesPage();
        if (rebuildEditors)
            rebuildEditorCanvases();
    }
    return results;
}

// Returns the project path of a skin, copying it only if the project has nothing at its usual path
// yet. An empty result means no id or a failed copy.
QString HmiManagerFrame::copyChosenSkin(const QString &chosenId, bool rebuildEditors)
{
    const QString id = chosenId.trimmed();
    if (id.isEmpty())
        return QString();
    const QString existing = HmiCatalogDiscovery::builtinControlSkinProjectRel(id);
    if (!existing.isEmpty() && store.assets().contains(existing))
        return existing;
    const QJsonArray results = addControlSkins({id}, rebuildEditors);
    if (results.isEmpty())
        return QString();
    const QJsonObject first = results.first().toObject();
    if (first.value(QStringLiteral("ok")).toBool())
        return first.value(QStringLiteral("projectRel")).toString();
    showWarning(tr("Failed to import control skin: %1").arg(first.value(QStringLiteral("error")).toString()));
    return QString();
}

// Lets the user pick a skin and returns the path of its copy, or an empty string if nothing was
// picked or copied.
QString HmiManagerFrame::openControlSkinGallery(QWidget *parent)
{
    const QJsonArray entries = skinGalleryEntries();
    if (entries.isEmpty()) {
        showWarning(tr("No builtin control-skin gallery is available in this build."));
        return QString();
    }
    QDialog dialog(parent ? parent : dialogParent());
    dialog.setWindowTitle(tr("Control skin gallery"));
    dialog.resize(780, 480);
    auto *layout = new QVBoxLayout(&dialog);
    QListWidget *list = addSkinPanel(&dialog, layout, entries, 280, 64);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Add to project"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return QString();
    return copyChosenSkin(list->currentItem()->data(Qt::UserRole).toString(), true);
}

// ---------------------------------------------------------------- pickers

namespace {

// A tab page of a picker: the list above or beside its preview.
QListWidget *addPickerList(QWidget *page, QBoxLayout *layout, const char *name)
{
    auto *list = new QListWidget(page);
    list->setObjectName(QLatin1String(name));
    layout->addWidget(list, 1);
    return list;
}

QLabel *addPickerPreview(QWidget *page, QBoxLayout *layout)
{
    auto *preview = new QLabel(page);
    preview->setObjectName(QStringLiteral("pickerPreview"));
    preview->setAlignment(Qt::AlignCenter);
    preview->setMinimumHeight(160);
    preview->setStyleSheet(QLatin1String(kPreviewStyle));
    layout->addWidget(preview, 1);
    return preview;
}

// Without a picture the label shows the text, so a file that cannot be drawn still has something
// in the preview.
void showPickedPicture(QLabel *preview, const QPixmap &pixmap, const QString &text)
{
    if (pixmap.isNull()) {
        preview->setPixmap(QPixmap());
        preview->setText(text);
    } else {
        preview->setPixmap(pixmap.scaled(previewSize(preview), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

// Keeps to the resources/ folder, since the asset hash may hold other files too, such as
// components/catalog.xml, and sorts because the hash has no order.
QStringList projectResourcePaths(const QHash<QString, QByteArray> &files, bool svgOnly)
{
    QStringList paths;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        if (it.key().startsWith(QLatin1String("resources/"))
            && (!svgOnly || it.key().endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)))
            paths.append(it.key());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Selects the row of the current value, else the first row.
void selectPickedRow(QListWidget *list, const QString &current)
{
    if (list->count() == 0)
        return;
    const QList<QListWidgetItem *> found = list->findItems(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
    list->setCurrentItem(found.isEmpty() ? list->item(0) : found.first());
}

// The dialog owns its widgets, so tabs and projectList are valid only as long as it lives; the
// struct has to be kept until the choice has been read.
struct PickerDialog
{
    std::unique_ptr<QDialog> dialog;
    QTabWidget *tabs = nullptr;
    QListWidget *projectList = nullptr;
};

// A picker with its Project tab: the project's paths above a preview that
// show fills for the current path.
void makePickerDialog(PickerDialog *picker, QWidget *parent, const QString &title, const QStringList &paths,
                      const QString &current, const QString &emptyText, const QString &noneText,
                      const std::function<void(QLabel *, const QString &)> &show)
{
    picker->dialog = std::make_unique<QDialog>(parent);
    QDialog *dialog = picker->dialog.get();
    dialog->setWindowTitle(title);
    dialog->resize(800, 500);
    auto *layout = new QVBoxLayout(dialog);
    picker->tabs = new QTabWidget(dialog);
    picker->tabs->setObjectName(QStringLiteral("pickerTabs"));
    layout->addWidget(picker->tabs, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    // The Project page has to be the first tab and the gallery, added by the caller, the second:
    // runPicker tells them apart by index 0 and 1.
    auto *page = new QWidget(picker->tabs);
    auto *pageLayout = new QVBoxLayout(page);
    QListWidget *list = addPickerList(page, pageLayout, "projectList");
    QLabel *preview = addPickerPreview(page, pageLayout);
    for (const QString &path : paths)
        new QListWidgetItem(path, list);
    // show is copied into the handler, because the connection outlives this call and its reference
    // parameter.
    QObject::connect(list, &QListWidget::currentItemChanged, dialog, [=](QListWidgetItem *item) {
        if (item)
            show(preview, item->text());
        else
            showPickedPicture(preview, QPixmap(), noneText);
    });
    // With no paths the handler above does not run, so the label gets its text here. Otherwise
    // selecting a row runs it and fills the preview.
    if (paths.isEmpty())
        preview->setText(emptyText);
    else
        selectPickedRow(list, current);
    picker->tabs->addTab(page, QCoreApplication::translate("HmiManagerFrame", "Project"));
    picker->projectList = list;
}

// Runs the picker: 0 for OK on the Project tab (its path in *path), 1 for OK
// on the gallery, -1 when cancelled. The gallery comes first when the
// project has nothing, or when the current value is not one of its files.
int runPicker(const PickerDialog &picker, const QStringList &paths, const QString &current, bool galleryEmpty,
              QString *path)
{
    // With files in the project and an empty current value the Project tab comes first; a value
    // such as resources/old.svg, when it is no longer in the list, opens the gallery. An empty
    // gallery is not put first.
    const bool galleryFirst =
        !galleryEmpty && (paths.isEmpty() || (!current.isEmpty() && !paths.contains(current)));
    picker.tabs->setCurrentIndex(galleryFirst ? 1 : 0);
    if (picker.dialog->exec() != QDialog::Accepted)
        return -1;
    // The tab open at OK decides, whatever is selected on the other one.
    if (picker.tabs->currentIndex() != 0)
        return 1;
    *path = picker.projectList->currentItem() ? picker.projectList->currentItem()->text() : QString();
    return 0;
}

} // namespace

// Returns the project path of a picture, picked from the project's files or copied from the skin
// gallery; an empty string means that nothing was picked or the copy failed.
QString HmiManagerFrame::pickResource(QWidget *parent, const QString &current)
{
    QWidget *owner = parent ? parent : this;
    const QStringList paths = projectResourcePaths(store.assets(), false);
    const QJsonArray entries = skinGalleryEntries();
    if (paths.isEmpty() && entries.isEmpty()) {
        ModernMessageBox::information(owner, QStringLiteral("HMI"),
                                      tr("No project resources yet, and no builtin control-skin gallery is available."),
                                      QMessageBox::Ok);
        return QString();
    }
    PickerDialog picker;
    makePickerDialog(&picker, owner, tr("Select resource"), paths, current,
                     tr("No project resources yet. Import a file or pick a system skin."),
                     tr("No project resource selected."), [this](QLabel *preview, const QString &path) {
                         showPickedPicture(preview, hmiAssetPixmap(store.assets().value(path), path), path);
                     });
    auto *galleryPage = new QWidget(picker.tabs);
    auto *galleryLayout = new QVBoxLayout(galleryPage);
    QListWidget *skins = addSkinPanel(galleryPage, galleryLayout, entries, 260, 56);
    picker.tabs->addTab(galleryPage, tr("System gallery"));
    QString chosen;
    const int outcome = runPicker(picker, paths, current, entries.isEmpty(), &chosen);
    // Both -1 and 0 end here: chosen is still empty after a cancel and holds the project path
    // after OK on that tab.
    if (outcome <= 0)
        return chosen;
    // The editors are not rebuilt for a copy made here; the path goes back to the caller.
    return skins->currentItem() ? copyChosenSkin(skins->currentItem()->data(Qt::UserRole).toString(), false) : QString();
}

// Works as pickResource does, but for SVG files and the scene gallery. The node ids are shown
// along with the drawing, or instead of it when it cannot be rendered.
QString HmiManagerFrame::pickSceneSvg(QWidget *parent, const QString &current)
{
    QWidget *owner = parent ? parent : this;
    const QStringList paths = projectResourcePaths(store.assets(), true);
    const QVector<HmiSceneCatalogEntry> listing = hmiSceneGalleryListing();
    if (paths.isEmpty() && listing.isEmpty()) {
        ModernMessageBox::information(owner, QStringLiteral("HMI"),
                                      tr("No project SVG resources yet, and no builtin scene gallery is available."),
                                      QMessageBox::Ok);
        return QString();
    }
    PickerDialog picker;
    makePickerDialog(&picker, owner, tr("Select Scene SVG"), paths, current,
                     tr("No project SVG yet. Import a file or pick from the system gallery."),
                     tr("No project SVG selected."), [this](QLabel *preview, const QString &path) {
                         const QByteArray bytes = store.assets().value(path);
                         const QString nodes = hmiSceneSvgNodeIds(bytes).join(QStringLiteral(", "));
                         showPickedPicture(preview, hmiAssetPixmap(bytes, path), nodes.isEmpty() ? path : nodes);
                         preview->setToolTip(nodes.isEmpty() ? path : tr("Nodes: %1").arg(nodes));
                     });

    auto *galleryPage = new QWidget(picker.tabs);
    auto *galleryLayout = new QVBoxLayout(galleryPage);
    auto *filter = new QLineEdit(galleryPage);
    filter->setObjectName(QStringLiteral("sceneFilter"));
    filter->setPlaceholderText(tr("Filter by name…"));
    galleryLayout->addWidget(filter);
    auto *middle = new QHBoxLayout;
    QListWidget *scenes = addPickerList(galleryPage, middle, "sceneGalleryList");
    auto *side = new QVBoxLayout;
    const QPair<QLabel *, QLabel *> labels = addGalleryPreview(galleryPage, side, 260, 56);
    middle->addLayout(side, 1);
    galleryLayout->addLayout(middle, 1);
    // Connected before the list is filled, so the first selection already shows its preview.
    connect(scenes, &QListWidget::currentItemChanged, picker.dialog.get(),
            [labels](QListWidgetItem *item) { showScenePreview(item, labels.first, labels.second, false); });
    // The handler works on its own copy of the listing. It selects the first match after each
    // fill; without a match the null item from clearing leaves the preview empty.
    connect(filter, &QLineEdit::textChanged, picker.dialog.get(), [scenes, listing](const QString &text) {
        fillSceneList(scenes, listing, text);
        if (scenes->count() > 0)
            scenes->setCurrentRow(0);
    });
    fillSceneList(scenes, listing, QString());
    if (scenes->count() > 0)
        scenes->setCurrentRow(0);
    picker.tabs->addTab(galleryPage, tr("System gallery"));
    QString chosen;
    const int outcome = runPicker(picker, paths, current, listing.isEmpty(), &chosen);
    if (outcome <= 0)
        return chosen;
    const QString file = scenes->currentItem() ? scenes->currentItem()->data(Qt::UserRole).toString().trimmed() : QString();
    if (file.isEmpty())
        return QString();
    const QString path = ensureBuiltinScene(QStringLiteral("Scene_") + QFileInfo(file).completeBaseName(), false);
    // ensureBuiltinScene gives no reason for a failure, so the message can only name the file.
    if (path.isEmpty())
        ModernMessageBox::warning(owner, QStringLiteral("HMI"), tr("Failed to import scene SVG: %1").arg(file),
                                  QMessageBox::Ok);
    return path;
}
