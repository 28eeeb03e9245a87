/*
 * Edits one channel of the CPU's pulsecount_config parameter group in a frame with its own undo
 * stack and clipboard buttons. A change on the page is compared, as XML text, with the last
 * snapshot; if it differs, an undo command with both states is pushed, and the values are then
 * stored into the parameters and announced by a signal. Saving, copying and snapshots share one
 * XML form. m_initialised separates user edits from loading: while it is false, a change only
 * moves the snapshot. Without the parameter group there is no page, and the methods that need one
 * check for that.
 */
#include "HSCForm.h"

#include "ClipboardPaste.h"
#include "HscConfig.h"
#include "SpecialFunctions.h"

#include <foundation/xml/DomReader.h>
#include <hardware/pluginhost/HardwarePrintUtil.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/MenuParameter.h>
#include <project/PLC_Project.h>

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidgetItem>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// Names the clipboard format for copy, paste and the Paste button. It has to outlive the form's
// buttons, because enableWhileClipboardOffers keeps just the pointer.
const char *const kMime = "HSCForm";

QPushButton *barButton(QWidget *parent, const char *name, const char *icon, const QString &tip)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(25, 25);
    button->setToolTip(tip);
    return button;
}

} // namespace

HSCForm::HSCForm(PLC_Project *plc, const QString &name, int channelIndex, QWidget *parent)
    : Framebase(plc, parent), m_plc(plc), m_channelIndex(channelIndex), m_stack(new QUndoStack(this))
{
    // Registers the compiled-in icons before the buttons load them. In a statically linked library
    // the linker may otherwise drop the resource data.
    Q_INIT_RESOURCE(ide_hardware_tree);
    setObjectName(QStringLiteral("HSCForm"));
    resize(749, 600);
    setWindowTitle(QStringLiteral("Form"));
    setNameAndTitle(name, name);
    setStoredAsWorkspaceFrame(false);
    setUndoStack(m_stack);
    auto *column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    auto *bar = new QHBoxLayout;
    bar->setObjectName(QStringLiteral("horizontalLayout"));
    bar->setSpacing(0);
    bar->setContentsMargins(5, 0, 0, 0);
    m_undo = barButton(this, "btnHighPulseUndo", ":/ambrel/images/module/undo.png", tr("undo"));
    m_redo = barButton(this, "btnHighPulseRedo", ":/ambrel/images/module/redo.png", tr("redo"));
    m_copy = barButton(this, "btnCopy", ":/ambrel/images/copy_1.png", tr("copy"));
    QIcon copyIcon = m_copy->icon();
    copyIcon.addFile(QStringLiteral(":/ambrel/images/icon16X16/copy.png"), QSize(), QIcon::Normal, QIcon::On);
    m_copy->setIcon(copyIcon);
    m_paste = barButton(this, "btnPaste", ":/ambrel/images/paste_1.png", tr("paste"));
    for (QPushButton *button : {m_undo, m_redo, m_copy, m_paste})
        bar->addWidget(button);
    bar->addSpacerItem(new QSpacerItem(588, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(bar);
    connect(m_undo, &QPushButton::clicked, this, &HSCForm::on_btnHighPulseUndo_clicked);
    connect(m_redo, &QPushButton::clicked, this, &HSCForm::on_btnHighPulseRedo_clicked);
    connect(m_copy, &QPushButton::clicked, this, &HSCForm::on_btnCopy_clicked);
    connect(m_paste, &QPushButton::clicked, this, &HSCForm::on_btnPaste_clicked);
    enableWhileClipboardOffers(m_paste, kMime);

    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("QScrollArea_HWConf"));
    m_area->setWidgetResizable(true);
    m_area->setStyleSheet(QStringLiteral("QScrollArea#QScrollArea_HWConf { background: transparent; border: none;}"));
    column->addWidget(m_area);

    m_group = SpecialFunctions::cpuGroup(plc, QStringLiteral("pulsecount_config"));
    // Leaves the form with its button bar and an empty area; the code below needs the group.
    if (!m_group)
        return;
    m_page = new HscConfig(plc, m_group, this);
    m_page->setObjectName(QStringLiteral("m_HscConfig"));
    m_page->bindParameters(&m_combos);
    HSPluseBaseForm::connectPageSignals(m_page);
    m_area->setWidget(m_page);
    // Set by hand, since the stack signals only later changes of canUndo and canRedo, not the
    // state it starts in.
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);
    connect(m_stack, &QUndoStack::canUndoChanged, m_undo, &QPushButton::setEnabled);
    connect(m_stack, &QUndoStack::canRedoChanged, m_redo, &QPushButton::setEnabled);
    // Comes last because it needs the page, its bound parameters and the connected stack.
    startFromPage();
}

// Sets the starting point for undo: the state shown now becomes the snapshot that the first edit
// is compared with. m_initialised goes up at the end, so changes from then on are recorded.
void HSCForm::startFromPage()
{
    if (!m_page)
        return;
    m_page->applyOperatingPhase();
    m_page->refreshView();
    takeSnapshot();
    m_page->storeToParameters();
    emit sigOnUpdateCombox();
    m_initialised = true;
}

void HSCForm::takeSnapshot()
{
    m_snapshot.clear();
    QDomElement root = m_snapshot.createElement(QStringLiteral("root"));
    m_snapshot.appendChild(root);
    save(&m_snapshot, &root);
}

// Leaves the element untouched when there is no page, so a snapshot is then a bare root element.
void HSCForm::save(QDomDocument *document, QDomElement *element)
{
    if (m_page && document && element)
        HSPluseBaseForm::savePageXml(m_page, *document, *element);
}

void HSCForm::open(QDomElement &element)
{
    // Lowered while the page loads, so that the change signals this causes do not end up as undo
    // steps.
    m_initialised = false;
    if (m_page)
        HSPluseBaseForm::loadPageXml(m_page, element);
    renewRefVar();
    m_initialised = m_page != nullptr;
}

// The channel index counts from 0 and the reference variable from 1: index 0 registers channel 1.
void HSCForm::renewRefVar()
{
    createHscRefVar(m_plc, name(), remark(), m_channelIndex + 1);
}

void HSCForm::onItemValueChanged()
{
    if (!m_page)
        return;
    // Applied before the snapshot is taken, so that what it changes on the page belongs to the
    // same undo step as the edit.
    m_page->applyOperatingPhase();
    if (m_initialised) {
        // QDomDocument copies share one tree; cloneNode(true) makes the old state independent of
        // m_snapshot.
        const QDomDocument before = m_snapshot.cloneNode(true).toDocument();
        takeSnapshot();
        // A signal that leaves the XML as it was, such as selecting the same entry again, adds no
        // undo step.
        if (before.toString(1) != m_snapshot.toString(1)) {
            auto *command = new HscCmd(this);
            command->setSnapshots(before, m_snapshot);
            // QUndoStack::push calls the command's redo at once, at a time when the page already
            // shows the new state.
            m_stack->push(command);
        }
        m_page->refreshView();
    } else {
        takeSnapshot();
    }
    m_page->storeToParameters();
    emit sigOnUpdateCombox();
}

void HSCForm::copy()
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    save(&document, &root);
    auto *data = new QMimeData;
    data->setData(QLatin1String(kMime), document.toString(1).toUtf8());
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

// Loads the clipboard's XML through open() and records the whole paste as a single undo step,
// however many fields it changes. Missing data, another format or XML that cannot be parsed leaves
// the page as it is.
void HSCForm::paste()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!m_page || !data || !data->hasFormat(QLatin1String(kMime)))
        return;
    QDomDocument pasted;
    if (!setBoundedDomContent(pasted, data->data(QLatin1String(kMime))))
        return;
    // Kept before loading, because the page's change signals overwrite m_snapshot on the way.
    const QDomDocument before = m_snapshot.cloneNode(true).toDocument();
    m_initialised = false;
    QDomElement root = pasted.documentElement();
    open(root);
    // open() has raised the flag again; it stays down until the command is pushed.
    m_initialised = false;
    // The page's change signals took the snapshot while loading.
    takeSnapshot();
    m_page->storeToParameters();
    if (before.toString(1) != m_snapshot.toString(1)) {
        auto *command = new HscCmd(this);
        command->setSnapshots(before, m_snapshot);
        m_stack->push(command);
    }
    m_initialised = true;
    emit sigOnUpdateCombox();
}

void HSCForm::on_btnHighPulseRedo_clicked()
{
    if (m_stack->canRedo())
        m_stack->redo();
}

void HSCForm::on_btnHighPulseUndo_clicked()
{
    if (m_stack->canUndo())
        m_stack->undo();
}

void HSCForm::on_btnPaste_clicked()
{
    paste();
}

void HSCForm::on_btnCopy_clicked()
{
    copy();
}

void HSCForm::onActive(bool bActive)
{
    if (!bActive)
        return;
    if (m_page) {
        m_page->loadFromParameters();
        m_page->refreshView();
    }
}

void HSCForm::onModyfiyTreeName(QTreeWidgetItem *treeItem)
{
    if (!treeItem)
        return;
    const QString text = treeItem->text(0).simplified();
    // Only text accepted as a frame label becomes the remark; other names in the tree leave it
    // alone.
    if (text.isEmpty() || !SpecialFunctions::isFrameLabel(text))
        return;
    // The remark has to be set first, since renewRefVar reads it.
    setRemark(text);
    renewRefVar();
}

// Stores the page first so that the bytes match what is shown, then joins this channel's bytes
// from the parameters in list order. Empty when there is no page or group data.
QByteArray HSCForm::parameterBlock()
{
    if (!m_page || !m_group || !m_group->data)
        return QByteArray();
    m_page->storeToParameters();
    QByteArray bytes;
    for (const MenuParameterPtr &parameter : m_group->data->parameters)
        bytes += parameter->channelBytes(m_channelIndex);
    return bytes;
}

void HSCForm::reloadPage()
{
    if (!m_page)
        return;
    m_page->loadFromParameters();
    m_page->refreshView();
}

// Reloads without recording undo steps, then restores the earlier flag instead of setting it to
// true, so a form that was not yet initialised stays that way.
void HSCForm::reloadFromModel()
{
    const bool initialised = m_initialised;
    m_initialised = false;
    reloadPage();
    renewRefVar();
    m_initialised = initialised && m_page;
}

void HSCForm::refreshPageView()
{
    if (m_page)
        m_page->refreshView();
}

QString HSCForm::printTitle() const
{
    return HardwarePrintUtil::translate("HSCForm", "HSC configuration") + QLatin1String(" - ") + name();
}

QString HSCForm::printBody()
{
    // Both values go into one arg() call, which fills the places in a single pass; a "%1" inside
    // the name is then printed as it stands.
    QString body = QStringLiteral("<p>%1: %2</p>")
                       .arg(HardwarePrintUtil::escapeHtml(HardwarePrintUtil::translate("HSCForm", "Name", "名称")),
                            HardwarePrintUtil::escapeHtml(displayName()));
    body += QStringLiteral("<p>%1: %2</p>")
                .arg(HardwarePrintUtil::escapeHtml(HardwarePrintUtil::translate("HSCForm", "Channel", "通道")))
                .arg(m_channelIndex + 1);
    if (m_page) {
        // Brings the parameters up to date first, because the table pairs each widget with its
        // parameter.
        m_page->storeToParameters();
        QList<HardwarePrintUtil::FormEntry> entries;
        for (const HSPluseBaseForm::ParamBinding &binding : m_page->bindings())
            entries.append({binding.widget.data(), binding.parameter.data()});
        body += HardwarePrintUtil::formTableHtml(entries);
    }
    return body;
}

void HSCForm::print()
{
    HardwarePrintUtil::showPrintPreview(this, printTitle(), HardwarePrintUtil::pageHtml(printTitle(), printBody()));
}
