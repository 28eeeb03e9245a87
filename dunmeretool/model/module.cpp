/*
 * Keeps a coupler and its sub-modules in step across the submodules list, the tree rows and the
 * picture strip, and turns them into parameter bytes and XML. Adding, removing and reordering
 * update all three places, so change the sub-modules through these methods. setParameterBlock cuts
 * the block in the order parameterBlock joins it: the coupler, then the list. Saving goes from
 * parameterBlock through elementText to composedXmlBytes; toXmlBytes prefers a kept original block
 * while the composed bytes are unchanged.
 */
#include "module.h"

#include "ModuleDescription.h"
#include "ShowModuleForm.h"
#include "SVYShowForm.h"
#include "submodule.h"

#include <foundation/xml/DomWriter.h>

#include <QDomDocument>
#include <QLabel>
#include <QTabWidget>
#include <QXmlStreamWriter>

module::module(const QString &moduleName, const QString &moduleFolder) : moduleFrame(moduleName, moduleFolder)
{
    kind = 0;
    if (moduleFolder == QLatin1String("SVY") || moduleFolder == QLatin1String("ORB_A"))
        showForm = new SVYShowForm(nullptr);
    else
        showForm = new ShowModuleForm(nullptr);
    attachToShowForm(this);
    moduleFrame::setSlotNumber(QStringLiteral("0"));
    takeCatalogueImageLengths();
    resetNetwork();
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
}

module::~module()
{
    qDeleteAll(ioPoints);
    // The list is emptied before the deletes, so nothing reached from them finds a dead sub-module
    // in it. Each one leaves the strip and the tree first, since a parent widget and a parent tree
    // item both delete their children.
    const QList<submodule *> subs = submodules;
    submodules.clear();
    for (submodule *sub : subs) {
        sub->QWidget::setParent(nullptr);
        removeChild(sub);
        delete sub;
    }
}

QString module::connectionAddress() const
{
    if (connesttype == CONNEST_UART)
        return uartcom.simplified();
    const QString address = ip.simplified();
    return address.isEmpty() ? QStringLiteral("0.0.0.0") : address;
}

// Colons become dots, so "a:b:c:d" is stored as "a.b.c.d". setIp does the same but leaves the
// connection type and the serial port alone.
void module::setNetwork(const QString &address)
{
    connesttype = CONNEST_NET;
    uartcom.clear();
    ip = QString(address).replace(QLatin1Char(':'), QLatin1Char('.'));
    connAddr = ip;
    updateTreeText();
}

void module::resetNetwork() { setNetwork(QStringLiteral("0.0.0.0")); }

void module::setSerial(const QString &port)
{
    connesttype = CONNEST_UART;
    uartcom = port.simplified();
    updateTreeText();
}

void module::setIp(const QString &address)
{
    ip = QString(address).replace(QLatin1Char(':'), QLatin1Char('.'));
    connAddr = ip;
    updateTreeText();
}

void module::setOnline()
{
    online = true;
    updateTreeText();
}

void module::setOffline()
{
    online = false;
    updateTreeText();
}

// The difference mark and the tool tip appear only while online; going offline hides them but
// keeps stationDifference. Code that sets showName or stationDifference directly must call this
// for the row to follow.
void module::updateTreeText()
{
    const QString address = connectionAddress();
    QString text = address.isEmpty() ? showName : QStringLiteral("%1(%2)").arg(showName, address);
    if (online)
        text += QLatin1Char(' ') + tr("(在线)");
    const bool differs = online && !stationDifference.isEmpty();
    if (differs)
        text += QLatin1Char(' ') + tr("(站点模块不同)");
    setText(0, text);
    QTreeWidgetItem::setToolTip(0, differs ? stationDifference : QString());
}

void module::attachToShowForm(moduleFrame *frame)
{
    frame->showCaption();
    if (showForm)
        showForm->addModuleFrame(frame);
}

submodule *module::addSubmodule(const QString &subName, const QString &subFolder, int slotNumber)
{
    // Made inside its strip, a picture takes the strip's look once instead of
    // again when the strip takes it.
    auto *sub = new submodule(subName, subFolder, showForm ? showForm->frameParent() : nullptr);
    sub->setSlotNumber(QString::number(slotNumber));
    sub->parentModule = this;
    attachToShowForm(sub);
    addChild(sub);
    submodules.append(sub);
    return sub;
}

QList<QWidget *> module::stripFrames() const
{
    QList<QWidget *> frames{const_cast<module *>(this)};
    for (submodule *sub : submodules)
        frames.append(sub);
    return frames;
}

// Once this returns true, sub is deleted and must not be used. The rest are numbered from 1 again:
// without the second of three, the third becomes slot 2. A null pointer or another coupler's
// sub-module changes nothing.
bool module::removeSubmodule(submodule *sub)
{
    if (!sub || sub->parentModule != this || !submodules.contains(sub))
        return false;
    submodules.removeOne(sub);
    removeChild(sub);
    sub->QWidget::setParent(nullptr);
    sub->parentModule = nullptr;
    delete sub;
    for (int i = 0; i < submodules.size(); ++i)
        submodules.at(i)->setSlotNumber(QString::number(i + 1));
    subnum = submodules.size();
    if (showForm)
        showForm->setModuleFrames(stripFrames());
    return true;
}

void module::moveSubmodule(int from, int to)
{
    if (from < 0 || from >= submodules.size())
        return;
    QList<submodule *> order = submodules;
    // The target counts places after the removal: in A, B, C, moving 0 to 1 gives B, A, C. A
    // target beyond the end is clamped, so moving 0 to 9 gives B, C, A.
    submodule *moved = order.takeAt(from);
    order.insert(qBound(0, to, order.size()), moved);
    applySubmoduleOrder(order);
}

void module::applySubmoduleOrder(const QList<submodule *> &order)
{
    if (order.size() != submodules.size() || order == submodules)
        return;
    for (submodule *sub : order)
        if (!sub || sub->parentModule != this)
            return;
    submodules = order;
    for (int i = 0; i < submodules.size(); ++i) {
        submodule *sub = submodules.at(i);
        sub->setSlotNumber(QString::number(i + 1));
        // Rows before i are already in place, so taking this row out and putting it back at i
        // disturbs only the ones after them.
        removeChild(sub);
        insertChild(i, sub);
    }
    subnum = submodules.size();
    setExpanded(true);
    if (showForm)
        showForm->setModuleFrames(stripFrames());
}

// Bits are added up per direction before rounding, direction 1 being output and any other value
// input: twelve one-bit inputs give (12 + 7) / 8 = 2 bytes. A length already known is kept.
void module::takeCatalogueImageLengths()
{
    // A coupler with I/O of its own (a fixed-I/O body) has an image before any
    // scan: the bits its catalogue data points give, in whole bytes.
    int bits[2] = {0, 0};
    for (const DataItem &point : qAsConst(dataPoints))
        bits[point.direction == 1 ? 1 : 0] += qMax(0, point.bitLen);
    if (inlen.isEmpty() && bits[0] > 0)
        inlen = QString::number((bits[0] + 7) / 8);
    if (outlen.isEmpty() && bits[1] > 0)
        outlen = QString::number((bits[1] + 7) / 8);
}

int module::inputTotalSize() const
{
    int total = inlen.toInt() + pagesInputSize();
    for (const submodule *sub : submodules)
        total += sub->pagesInputSize();
    return total;
}

int module::outputTotalSize() const
{
    int total = outlen.toInt() + pagesOutputSize();
    for (const submodule *sub : submodules)
        total += sub->pagesOutputSize();
    return total;
}

// The old points are deleted, so pointers taken from ioPoints earlier become invalid. With 2 input
// bytes and 1 output byte the list holds input 0, input 1, output 0.
void module::buildIoPoints()
{
    qDeleteAll(ioPoints);
    ioPoints.clear();
    const int lengths[] = {inputTotalSize(), outputTotalSize()};
    for (int direction = 0; direction < 2; ++direction)
        for (int offset = 0; offset < lengths[direction]; ++offset)
            ioPoints.append(IoPoint::byteAt(direction, offset));
}

QByteArray module::parameterBlock() const
{
    QByteArray bytes = pagesParameterData();
    for (const submodule *sub : submodules)
        bytes += sub->pagesParameterData();
    return bytes;
}

void module::setParameterBlock(const QByteArray &bytes)
{
    // A share is counted from the catalogue and the tables' records, never
    // from a made page, so it is the same whether or not a page was shown.
    // Every sub-module takes at least its declared parameter length.
    int position = shareLength(bytes);
    takeShare(bytes, position);
    for (submodule *sub : qAsConst(submodules)) {
        // Past the end mid gives no bytes, so after a short block the later sub-modules are still
        // visited. If the coupler took 4 bytes and this one counts 6 but declares 8, its share is
        // bytes 4 to 11 and the next starts at 12.
        const QByteArray offered = bytes.mid(position);
        const int share = qMax(sub->shareLength(offered), sub->paramLen);
        sub->takeShare(offered, share);
        position += share;
    }
}

void module::restoreAllDefaults()
{
    restoreDefaults();
    for (submodule *sub : qAsConst(submodules))
        sub->restoreDefaults();
}

void module::addPictureTab(QTabWidget *tabs)
{
    if (!tabs || !showForm)
        return;
    tabs->addTab(showForm, tr("产品示图"));
    tabs->update();
}

// The attributes must be written before the first writeCharacters, which closes the start tag. No
// XML declaration is written, so the text can be put inside another root, as composedXmlBytes
// does.
QString module::elementText() const
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("module"));
    const QPair<const char *, QString> fields[] = {
        {"name", name},       {"mac", mac},         {"ip", ip},
        {"mask", mask},       {"gateway", gateway}, {"inlen", inlen},
        {"outlen", outlen},   {"Paralen", Paralen}, {"softwareVer", softwareVer},
        {"backbusVer", backbusVer}};
    for (const auto &field : fields)
        writer.writeAttribute(QLatin1String(field.first), field.second.simplified());
    // The count comes from the tree rows, not from the subnum member, and the sub-module elements
    // follow the tree's order too.
    int rows = 0;
    for (int i = 0; i < childCount(); ++i)
        rows += moduleFrame::fromItem(child(i)) ? 1 : 0;
    writer.writeAttribute(QStringLiteral("subnum"), QString::number(rows));
    writer.writeAttribute(QStringLiteral("uartcom"), uartcom.simplified());
    writer.writeAttribute(QStringLiteral("connesttype"), QString::number(connesttype));
    writer.writeCharacters(QStringLiteral("\n"));
    for (int i = 0; i < childCount(); ++i)
        if (moduleFrame *row = moduleFrame::fromItem(child(i)); row && row->kind == 1)
            static_cast<submodule *>(row)->writeElement(writer);
    writer.writeEmptyElement(QStringLiteral("Parameters"));
    writer.writeAttribute(QStringLiteral("data"), bytesToHexText(parameterBlock()));
    writer.writeCharacters(QStringLiteral("\n"));
    writer.writeEndElement();
    return text;
}

bool module::mergeIntoDocument(QDomDocument &document) const
{
    // Parsing comes first, so a failure leaves document as it was.
    QDomDocument parsed;
    if (!parsed.setContent(elementText()) || parsed.documentElement().tagName() != QLatin1String("module"))
        return false;
    // A document with another root, or none, is emptied and given a new one; under the right root,
    // content other than module elements stays.
    if (document.documentElement().tagName() != QLatin1String("ZuDevaZevo")) {
        document.clear();
        document.appendChild(document.createElement(QStringLiteral("ZuDevaZevo")));
    }
    QDomElement root = document.documentElement();
    // The next element is fetched before the removal, as a removed node has no siblings left.
    for (QDomElement old = root.firstChildElement(QStringLiteral("module")); !old.isNull();) {
        const QDomElement next = old.nextSiblingElement(QStringLiteral("module"));
        root.removeChild(old);
        old = next;
    }
    root.appendChild(document.importNode(parsed.documentElement(), true));
    return true;
}

// The bytes of the element merged into an empty document, read once below its root rather than read and copied.
QByteArray module::composedXmlBytes() const
{
    QDomDocument document;
    if (!document.setContent(QStringLiteral("<ZuDevaZevo>") + elementText() + QStringLiteral("</ZuDevaZevo>"))
        || document.documentElement().firstChildElement().tagName() != QLatin1String("module"))
        return {};
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writeDomNode(writer, document.documentElement(), true);
    return bytes;
}

// The element is composed afresh at each call. An edit that changes its bytes switches to the
// composed form, and undoing the edit brings the kept block back.
QByteArray module::toXmlBytes() const
{
    const QByteArray composed = composedXmlBytes();
    if (!originalBlock.isEmpty() && composed == originalComposed)
        return originalBlock;
    return composed;
}

// Call this after the coupler has been filled from the block: toXmlBytes compares with the
// composition taken here, and values loaded later would look like a change.
void module::keepOriginalBlock(const QByteArray &block)
{
    originalBlock = block;
    originalComposed = composedXmlBytes();
}
