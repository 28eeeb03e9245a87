/*
 * Draws one rack position as a header strip, a name and a picture, and lets the rack select it,
 * colour it by state and show its parameter pages. Both constructors run buildFace first, because
 * the later steps write to the labels it creates. Selecting and deselecting work from
 * m_baseHeight, so whatever changes the resting height has to update that field too. The pages go
 * into a tab widget that is handed in from outside and held by a guarded pointer. Parameter bytes
 * are gathered from the pages in list order and handed back in the same order, so both directions
 * must visit the same pages.
 */
#include "ModuleFrame.h"

#include "MenuBase.h"
#include "ModHardForm.h"
#include "ShowModuleForm.h"

#include <app/WidgetHelpers.h>

#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QVBoxLayout>

// Stays outside the unnamed namespace below because Q_INIT_RESOURCE declares a function and cannot
// be used inside a namespace.
static void registerRackResources()
{
    // The static initialiser runs once for the whole process, although each frame that is built
    // calls this function.
    static const bool registered = [] {
        Q_INIT_RESOURCE(ide_hardware_rack);
        return true;
    }();
    Q_UNUSED(registered)
    ensureAppResources();
}

namespace {

// The QWidget selector matches child widgets as well, so the labels inside the frame take the
// border too.
const char *const kPlainBorder = "QWidget{border:1px solid #A6B5B8;border-radius:1px;}";
const char *const kSelectedBorder = "QWidget{border:1px solid #0055ff;border-radius:2px;}";

// An unknown state gives an empty string, which setState takes to mean that the present colour
// stays.
QString stateColour(int state)
{
    switch (state) {
    case 0: return QStringLiteral("QLabel { background-color: #D4237A; }");
    case 1: return QStringLiteral("QLabel { background-color: #FA8072; }");
    case 2: return QStringLiteral("QLabel { background-color: #00FFFF; }");
    case 3: return QStringLiteral("QLabel { background-color: #0000FF; }");
    case ModHardForm::SimulatedState: return QStringLiteral("QLabel { background-color: #C8C8C8; }");
    default: return QString();
    }
}

// The addresses of the module's blocks of one direction as the I/O map writes them: "X20:X27, D5006".
QString mappedAddresses(const QList<ModuleDataPtr> &blocks, int direction)
{
    QStringList ranges;
    for (const ModuleDataPtr &block : blocks) {
        if (block->direction != direction || block->byteLength <= 0 || block->mapList.isEmpty())
            continue;
        // A block mapped from " x20" to "x27" gives "X20:X27"; with one entry, first and last are
        // equal and the address stands alone as "X20".
        const QString first = block->mapList.first().trimmed().toUpper();
        const QString last = block->mapList.last().trimmed().toUpper();
        if (!first.isEmpty())
            ranges << (last.isEmpty() || last == first ? first : first + QLatin1Char(':') + last);
    }
    return ranges.join(QStringLiteral(", "));
}

} // namespace

ModuleFrame::ModuleFrame(QWidget *parent) : QWidget(parent), ModuleBase()
{
    buildFace();
    m_nameLabel->setText(QStringLiteral("Null"));
    m_nameLabel->setAlignment(Qt::AlignCenter);
    // The height set by buildFace, 379, is the resting height until setFrameHeight gives another.
    m_baseHeight = height();
    setStyleSheet(QLatin1String(kPlainBorder));
}

ModuleFrame::ModuleFrame(const QString &name, const QString &family, QWidget *parent)
    : QWidget(parent), ModuleBase(name, family)
{
    buildFace();
    showModuleFace();
    // Counts the pages flagged inModuleConfig, the ones whose bytes parameterBytes joins.
    parameterLength = parameterBytes().size();
}

ModuleFrame::~ModuleFrame()
{
    // removeTab takes a page out of the tabs but leaves the tab widget's inner stack as its
    // parent. Clearing the parent keeps the tab widget from deleting the page later. If the tab
    // widget went first, m_pageTabs is already null and there is nothing to undo.
    if (m_pageTabs) {
        for (const QPointer<menubase> &page : qAsConst(pages)) {
            const int index = page ? m_pageTabs->indexOf(page) : -1;
            if (index >= 0)
                m_pageTabs->removeTab(index);
            if (page)
                page->setParent(nullptr);
        }
    }
}

void ModuleFrame::buildFace()
{
    // Has to come before a picture is loaded from the resources, which showModuleFace and
    // paintEvent may do later.
    registerRackResources();
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ModuleFrame"));
    resize(69, 379);
    setMinimumWidth(50);
    setStyleSheet(QString());
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    m_header = new ModHardForm(this);
    m_header->setObjectName(QStringLiteral("ID"));
    m_header->setMinimumSize(0, 20);
    // Minimum and maximum are equal so that maximumHeight() can stand for the real height in
    // select and setFrameHeight; the name label below follows the same rule.
    m_header->setMaximumSize(16777215, 20);
    QFont headerFont = m_header->font();
    headerFont.setKerning(false);
    m_header->setFont(headerFont);
    m_header->setStyleSheet(QStringLiteral("background-color: rgb(119, 121, 255);"));
    layout->addWidget(m_header);
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("name"));
    m_nameLabel->setMinimumHeight(25);
    m_nameLabel->setMaximumHeight(25);
    QFont nameFont(QStringLiteral("Arial Narrow"), 8);
    nameFont.setBold(true);
    nameFont.setItalic(true);
    m_nameLabel->setFont(nameFont);
    m_nameLabel->setAlignment(Qt::AlignCenter);
    m_nameLabel->setText(tr("NULL"));
    layout->addWidget(m_nameLabel);
    m_pictureLabel = new QLabel(this);
    m_pictureLabel->setObjectName(QStringLiteral("label"));
    m_pictureLabel->setMinimumHeight(300);
    layout->addWidget(m_pictureLabel);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    setWindowTitle(tr("Form"));
}

void ModuleFrame::showModuleFace()
{
    const QPixmap picture(picturePath);
    m_pictureLabel->setPixmap(picture);
    m_pictureLabel->setScaledContents(true);
    m_pictureLabel->setAlignment(Qt::AlignCenter);
    m_pictureLabel->setMinimumHeight(0);
    m_pictureLabel->setFixedSize(picture.size());
    m_nameLabel->setText(name);
    m_nameLabel->setAlignment(Qt::AlignCenter);
    // Adds the name (25), the header (20) and the two gaps of 2 between the three parts. A picture
    // of 60 by 300 gives a frame of 60 by 349; one that fails to load has size 0 by 0 and leaves
    // 50 by 49.
    setFixedSize(qMax(picture.width(), minimumWidth()), picture.height() + 25 + 20 + 4);
    m_baseHeight = height();
    setStyleSheet(QLatin1String(kPlainBorder));
}

void ModuleFrame::setSlotNumber(int slot)
{
    m_slotNumber = slot;
    // ShowModuleForm finds frames by this name, and moduleFrameAt accepts only names starting with
    // "moduleFrame". The sign is kept here but not in the header: slot -1 is named
    // "moduleFrame_-1" and shows 1.
    setObjectName(QStringLiteral("moduleFrame_%1").arg(slot));
    m_header->setText(QString::number(qAbs(slot)));
}

void ModuleFrame::setFrameHeight(int frameHeight)
{
    // Reverses the sum in showModuleFace: a frame height of 349 leaves 349 - 20 - 25 - 4 = 300 for
    // the picture. A height too small for header and name gives 0 instead of a negative size.
    const int pictureHeight = frameHeight - m_header->maximumHeight() - m_nameLabel->maximumHeight() - 4;
    m_pictureLabel->setMinimumHeight(0);
    m_pictureLabel->setFixedHeight(qMax(0, pictureHeight));
    setFixedHeight(frameHeight);
    m_baseHeight = frameHeight;
}

void ModuleFrame::paintEvent(QPaintEvent *event)
{
    // The constructors here do not set kind, so the picture for kind 2 is chosen at the first
    // paint. The null test keeps later paints from setting it again, which would ask for yet
    // another repaint.
    if (kind == 2 && m_pictureLabel->pixmap(Qt::ReturnByValue).isNull()) {
        m_pictureLabel->setPixmap(QPixmap(QStringLiteral(":/ambrel/images/module/add.png")));
        m_pictureLabel->setAlignment(Qt::AlignCenter);
    }
    QWidget::paintEvent(event);
}

void ModuleFrame::select()
{
    setStyleSheet(QLatin1String(kSelectedBorder));
    // Kind 2 keeps its height and only darkens. The others grow by the header's 20 pixels, counted
    // from m_baseHeight and not from the current height, so selecting twice does not grow the
    // frame twice.
    if (kind == 2)
        m_pictureLabel->setStyleSheet(QStringLiteral("QLabel { background-color: darkGray; }"));
    else
        setFixedHeight(m_header->maximumHeight() + m_baseHeight);
    m_selected = true;
    if (m_pageTabs)
        showPageTabs();
}

// Leaves the page tabs in place; they go when clearPageTabs runs.
void ModuleFrame::deselect()
{
    if (kind == 2)
        m_pictureLabel->setStyleSheet(QString());
    else
        setFixedHeight(m_baseHeight);
    m_selected = false;
    setStyleSheet(QLatin1String(kPlainBorder));
}

void ModuleFrame::setState(int newState)
{
    state = newState;
    const QString colour = stateColour(newState);
    // A state without a colour, such as 7, keeps the last colour on the name but is still stored
    // and passed to the header.
    if (!colour.isEmpty())
        m_nameLabel->setStyleSheet(colour);
    if (m_diagnosisMode)
        m_nameLabel->setToolTip(stateTip(newState));
    m_header->state = newState;
    m_header->update();
}

QString ModuleFrame::stateTip(int state) const
{
    if (state != ModHardForm::SimulatedState)
        return ModHardForm::stateDescription(state);
    // The simulator runs the CPU's program on the PLC's memory: a module's mapped addresses are part of it, the
    // module itself is not there.
    const QString name = ModHardForm::stateName(state);
    if (kind == 0)
        return tr("%1: simulated: the simulator runs the program of this CPU").arg(name);
    // Direction 0 holds the inputs and 1 the outputs; a block with another direction appears in
    // neither list.
    const QString inputs = mappedAddresses(ioVariables, 0);
    const QString outputs = mappedAddresses(ioVariables, 1);
    // The case with both directions must be tested first, since either single test below would
    // also match it. The texts go into one arg call, so a percent sign within one of them is not
    // taken for a placeholder.
    if (!inputs.isEmpty() && !outputs.isEmpty())
        return tr("%1: simulated: the program reads this module's inputs %2 and writes its outputs %3 in the "
                  "simulated PLC's memory; online writes set the inputs")
            .arg(name, inputs, outputs);
    if (!inputs.isEmpty())
        return tr("%1: simulated: the program reads this module's inputs %2 in the simulated PLC's memory; online "
                  "writes set them")
            .arg(name, inputs);
    if (!outputs.isEmpty())
        return tr("%1: simulated: the program writes this module's outputs %2 in the simulated PLC's memory")
            .arg(name, outputs);
    return ModHardForm::stateDescription(state);
}

void ModuleFrame::setDiagnosisMode(bool on)
{
    // Set before the tips are made and before states arrive: setState gives the name a tip only in
    // this mode. Switching on starts from the look of state 0 until setState reports another.
    m_diagnosisMode = on;
    m_nameLabel->setStyleSheet(on ? stateColour(0) : QString());
    m_nameLabel->setToolTip(on ? stateTip(0) : QString());
    m_header->iconShown = on;
    m_header->state = 0;
    m_header->update();
}

void ModuleFrame::showPageTabs()
{
    if (!m_pageTabs)
        return;
    // Emptying the tabs first keeps a second call from adding the same pages twice.
    clearPageTabs();
    for (const QPointer<menubase> &page : qAsConst(pages)) {
        if (!page || !page->showAsTab)
            continue;
        // addTab makes the tab widget the page's parent, which the destructor undoes.
        m_pageTabs->addTab(page, page->name);
        page->pageShown();
    }
    m_pageTabs->update();
}

void ModuleFrame::clearPageTabs()
{
    // Pages are told before their tabs go, and even when there is no tab widget. Pages that were
    // not shown are told too, so pageHidden can come without a pageShown before it.
    for (const QPointer<menubase> &page : qAsConst(pages)) {
        if (page)
            page->pageHidden();
    }
    if (!m_pageTabs)
        return;
    // Removes tabs that other code added as well, but deletes no page. Index 0 is taken each time
    // because the rest move up.
    while (m_pageTabs->count() > 0)
        m_pageTabs->removeTab(0);
}

void ModuleFrame::addProductDiagramTab(QTabWidget *tabs)
{
    // m_diagram starts as null, so a frame that was given no diagram adds no tab.
    if (!tabs || !m_diagram)
        return;
    tabs->addTab(m_diagram, tr("Product diagram"));
    tabs->update();
}

void ModuleFrame::restoreDefaultParameters()
{
    for (const QPointer<menubase> &page : qAsConst(pages)) {
        if (page)
            page->restoreDefaults(m_selected);
    }
}

QByteArray ModuleFrame::parameterBytes() const
{
    QByteArray bytes;
    // The bytes carry no page marks, so the order of the pages and their inModuleConfig flags are
    // the whole format.
    for (const QPointer<menubase> &page : pages) {
        if (page && page->inModuleConfig)
            bytes.append(page->buildBytes());
    }
    return bytes;
}

int ModuleFrame::applyParameterBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return 0;
    int used = 0;
    for (const QPointer<menubase> &page : qAsConst(pages)) {
        // Each page gets the bytes the earlier ones left: if the first uses 4 and the second 2,
        // the second starts at offset 4 and the result is 6. An offset past the end gives the page
        // an empty array.
        if (page && page->inModuleConfig)
            used += page->parseAllChannels(bytes.mid(used));
    }
    return used;
}
