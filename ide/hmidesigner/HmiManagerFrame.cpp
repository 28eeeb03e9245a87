/*
 * Builds the HMI manager window: tab pages of tables over one project store, with search bars,
 * galleries and context menus around them. The constructors prepare the store, timers, preview
 * session and undo history; the pages come later, once, when ensurePagesBuilt runs before the
 * first show. Edits made through writeProject reach the store, which takes or refuses them, and
 * the change listener then brings a change back to the views. Search bars and gallery views are
 * kept in maps keyed by their table, so handlers need just the table pointer to find the rest.
 * Guard flags stop table, gallery and buttons from answering each other's signals in a loop.
 */
#include "HmiManagerFrame.h"

#include "HmiDesigner.h"

#include "HmiAiTable.h"
#include "HmiFrameToolBars.h"
#include "HmiIds.h"
#include "HmiProjectHistory.h"
#include "HmiReadOnlyBanner.h"
#include "HmiScreenEditor.h"
#include "HmiScreenGallery.h"

#include <app/Global.h>
#include <foundation/widgets/IpAddressEdit.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/FrameHost.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <tavrel/HmiDllResources.h>
#include <tavrel/editor/HmiPreviewSession.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <tuple>

namespace {

// The st_notfound and st_invalid selectors match dynamic properties set by showSearchStatus, and
// the two object names are given in installSearchBar. A name changed in one place only leaves that
// part unstyled, without an error.
const char kSearchBarStyle[] =
    "QFrame#stSearchBar { background-color: #F3F3F3; border: 1px solid #D0D0D0; border-radius: 4px; } "
    "QLineEdit { background-color: #FFFFFF; color: #1F1F1F; border: 1px solid #C8C8C8; border-radius: 3px; "
    "padding: 1px 6px; } QLineEdit:focus { border: 1px solid #0078D4; } QLineEdit[st_notfound=\"true\"] { "
    "background-color: #FDE7E9; border: 1px solid #E5A5AB; } QLineEdit[st_invalid=\"true\"] { background-color: "
    "#FDE7E9; border: 1px solid #E5A5AB; } QToolButton { background-color: transparent; color: #333333; border: "
    "1px solid transparent; padding: 0px 2px; } QToolButton:hover { background-color: #E8E8E8; border-radius: 3px; "
    "} QToolButton:checked { background-color: #D6E8FF; border-radius: 3px; } QLabel#stSearchCount { color: "
    "#6B6B6B; padding: 0px 2px; }";

// The checked look is the sign of which view a page shows, so it differs in both fill and border
// from the unchecked one.
const char kViewButtonStyle[] = "QToolButton { padding: 2px; border: 1px solid #C8C8C8; background: #F3F3F3; }"
                                "QToolButton:checked { background: #D6E8FF; border: 1px solid #0078D4; }";

} // namespace

// Draws three bulleted lines, 5 pixels apart, in a 16-pixel square. A dot's centre and its line's
// centre share one height: in the first row 1.5 + 1.6 and 2.2 + 0.9 both give 3.1. The last dot
// starts at 11.5 and ends at 14.7, so a fourth row would not fit.
QIcon hmiListModeIcon()
{
    QPixmap pixmap(16, 16);
    // A new pixmap's pixels are undefined until filled; without this the icon's background would
    // be garbage instead of letting the button show through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QStringLiteral("#5C5C5C")));
    for (int i = 0; i < 3; ++i) {
        painter.drawEllipse(QRectF(1, 5 * i + 1.5, 3.2, 3.2));
        painter.drawRoundedRect(QRectF(6.2, 5 * i + 2.2, 8.2, 1.8), 0.8, 0.8);
    }
    return QIcon(pixmap);
}

// Draws a two by two grid of outlined squares. The offsets are 1.4 and 1.4 + 6.9 = 8.3, so the
// second square ends at 13.7; half the 1.35 pen adds about 0.7 outside that, which still lies
// within the 16 pixels.
QIcon hmiThumbnailModeIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(QStringLiteral("#5C5C5C")), 1.35, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j)
            painter.drawRoundedRect(QRectF(6.9 * j + 1.4, 6.9 * i + 1.4, 5.4, 5.4), 1.3, 1.3);
    }
    return QIcon(pixmap);
}

// Sets up what must exist before any page does. A device's frame runs this constructor too, with a
// null project and before its device pointer is set, so nothing here may depend on the device.
HmiManagerFrame::HmiManagerFrame(PLC_Project *project, QWidget *parent)
    : Framebase(project, parent), plcProject(project)
{
    // The project and the online dialogs reach the frame through its commands.
    registerHmiFrameCommands();
    // Comes before the first tr() below, because texts are translated at the moment they are
    // fetched and would stay in the source language otherwise. Any nonzero LANGUAGE number is
    // passed as 1; zero or a value that is not a number is passed as 0.
    hmiDllInstallTranslator(Global::instance()->params.value(QStringLiteral("LANGUAGE")).toInt() != 0 ? 1 : 0);
    setNameAndTitle(QStringLiteral("HMI"), tr("HMI"));
    setKindText(QStringLiteral("HMI"));
    setDownloadable(true);
    setStoredAsWorkspaceFrame(false);
    catalog = HmiCatalog::loadProduct();
    theme = HmiTheme::loadDefault();
    // Written before the change listener is added at the end of this constructor, so these first
    // values do not call showProjectChange. The device constructor later replaces the mode.
    writeProject({QString(), [](HmiProjectEdit &edit) {
        edit.index().schemaVersion = 1;
        edit.index().mode = QStringLiteral("embedded");
    }});

    auto *layout = new QVBoxLayout(this);
    readOnlyBanner = hmiReadOnlyBanner(this);
    layout->addWidget(readOnlyBanner);
    tabs = new QTabWidget(this);
    layout->addWidget(tabs.built(), 1);
    // The frame is the parent, which settles deletion, but the ToolTip flag makes the label a
    // window of its own, so it can reach beyond the frame's edges.
    hoverLabel = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    hoverLabel->setObjectName(QStringLiteral("assetHoverPreview"));
    // Showing the preview must not take the keyboard focus away from the table, and the label must
    // let the mouse through: one that caught the cursor would make the table believe the pointer
    // had left.
    hoverLabel->setAttribute(Qt::WA_ShowWithoutActivating);
    hoverLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    hoverLabel->setAlignment(Qt::AlignCenter);
    hoverLabel->setMargin(6);
    hoverLabel->setStyleSheet(QStringLiteral("QLabel { background: palette(base); border: 1px solid palette(mid); }"));
    hoverLabel->hide();
    // Starting a running QTimer restarts it, so a single-shot timer fires once, 400 ms after its
    // last start, however many starts came before.
    assetHoverTimer = new QTimer(this);
    assetHoverTimer->setObjectName(QStringLiteral("assetHoverTimer"));
    assetHoverTimer->setSingleShot(true);
    assetHoverTimer->setInterval(400);
    connect(assetHoverTimer, &QTimer::timeout, this, &HmiManagerFrame::showAssetHoverPreview);
    galleryRefreshTimer = new QTimer(this);
    galleryRefreshTimer->setSingleShot(true);
    galleryRefreshTimer->setInterval(400);
    // After edits a screen's thumbnail is drawn again only where a gallery shows it: a large screen's capture
    // holds the window while the user edits it in its editor.
    connect(galleryRefreshTimer, &QTimer::timeout, this, [this] { refreshGalleryThumbnails(true); });
    // A zero interval fires when control is back in the event loop: several starts made while
    // handling one event end in a single rebuild of the page.
    resourcesRefreshTimer = new QTimer(this);
    resourcesRefreshTimer->setSingleShot(true);
    resourcesRefreshTimer->setInterval(0);
    connect(resourcesRefreshTimer, &QTimer::timeout, this, &HmiManagerFrame::refreshResourcesPage);
    // Gets no interval here, so a plain start() runs the queue on the next turn of the event loop,
    // while start(ms) sets a delay.
    thumbnailTimer = new QTimer(this);
    thumbnailTimer->setSingleShot(true);
    connect(thumbnailTimer, &QTimer::timeout, this, &HmiManagerFrame::processThumbnailQueue);
    // The Used by column follows the screens, which change while the page is hidden.
    connect(tabs.built(), &QTabWidget::currentChanged, this, [this] {
        hoverLabel->hide();
        // Adding the first tab already emits currentChanged, before the Resources page is made,
        // hence the check on the table. The comparison works because this table's parent is the
        // page itself, unlike the tables that installGalleryViews moves into a stack.
        if (resourceTable && resourceTable->parentWidget() == tabs->currentWidget())
            refreshResourcesPage();
    });

    previewSession = new HmiPreviewSession(this);
    connect(previewSession, &HmiPreviewSession::navigateRequested, this,
            [this](const QString &screenId) { openScreen(screenId, true, QString()); });
    connect(previewSession, &HmiPreviewSession::popupOpened, this, [this](const QString &popupId) {
        // A popup is drawn over the screen the session is on, inside that screen's open editor.
        // With no editor open for that screen there is nowhere to draw it and the signal is
        // dropped.
        HmiScreenEditor *editor = screenEditors.value(previewSession->currentScreenId());
        if (!editor)
            return;
        HmiDocument popup = screenDocument(popupId);
        // A document that comes back without an id is given the requested one, so that the editor
        // does not receive a popup it cannot name.
        if (popup.screenId.isEmpty())
            popup.screenId = popupId;
        editor->showPopupDocument(popup);
    });
    connect(previewSession, &HmiPreviewSession::popupClosed, this, [this] {
        if (HmiScreenEditor *editor = screenEditors.value(previewSession->currentScreenId()))
            editor->closePreviewPopup();
    });

    // The history works on the same store as the pages and asks the frame through callbacks: the
    // first answers false while refusedWhileReadOnly refuses, and the last shows a reason in the
    // frame's own warning box.
    projectHistory = new HmiProjectHistory(
        store, [this] { return !refusedWhileReadOnly(); }, [this] { setAsideUnfinishedText(); },
        [this](const QString &why) { showWarning(why); }, this);
    QToolBar *edit = hmiFrameToolBar(this, tr("Edit"), QStringLiteral("edit"));
    edit->addAction(projectHistory->undoAction());
    edit->addAction(projectHistory->redoAction());
    // Kept in the list because the destructor hands the list to hmiReleaseFrameToolBars; a bar
    // left out of it would not be released there.
    m_toolBars.append(edit);
    // Added last, after the members it touches are ready. The kept reading is dropped before the
    // views are updated, so that whatever showProjectChange reads is not taken from the state
    // before the change. It can run while no page has been built yet, as the device constructor
    // writes to the store after this point.
    store.addChangeListener([this](const HmiProjectChanged &change) {
        storeAsRead.reset();
        showProjectChange(change);
    });
}

// Makes the frame of a standalone HMI. The null project passed on is what buildPages later tests
// to add the device address field. With a null device the frame keeps the standalone mode but
// takes over no display size.
HmiManagerFrame::HmiManagerFrame(HmiDevice *owner, QWidget *parent)
    : HmiManagerFrame(static_cast<PLC_Project *>(nullptr), parent)
{
    device = owner;
    setDownloadable(false);
    // Replaces the "embedded" mode written by the constructor this one delegates to. It goes
    // through writeProject, so a refusal is shown at once, unlike that of the display size below.
    writeProject({QString(), [](HmiProjectEdit &edit) { edit.index().mode = QStringLiteral("standalone"); }});
    if (!device)
        return;
    // A change of its own: a display the designer cannot take is refused, the mode kept. The frame is made while
    // the project is read, which reads the HMI's own files next: the reason is told once the reading is done, and
    // only if the HMI read does not hold the device's display already.
    const HmiApplied applied = store.apply({QString(), [this](HmiProjectEdit &edit) {
        edit.runtime().deviceWidth = device->displayWidth;
        edit.runtime().deviceHeight = device->displayHeight;
    }});
    // A taken size needs no further check; what follows handles the refusal alone.
    if (applied.taken())
        return;
    // The refusal text is copied into the lambda because the result is a local that is gone when
    // the timer fires. Naming the frame as context cancels the call if the frame is deleted first.
    QTimer::singleShot(0, this, [this, refusal = applied.refusal] {
        // Compares again at that later time: files read in between may have set the same size as
        // the device's, and then the earlier refusal no longer matters.
        if (store.runtime().deviceWidth != device->displayWidth || store.runtime().deviceHeight != device->displayHeight)
            showWarning(refusal);
    });
}

// The order here matters: tool bars first, then the preview session, then the editors, with the
// store still alive throughout since members are destroyed after this body.
HmiManagerFrame::~HmiManagerFrame()
{
    hmiReleaseFrameToolBars(this, m_toolBars);
    // The running session reads the store while it stops: it goes before the store does.
    delete previewSession;
    previewSession = nullptr;
    // A device's editors belong to this frame; the device closed them in the main window.
    if (device && !plcProject) {
        // Works on a copy and empties the map first. An editor that reaches back to this frame
        // while it is being deleted then finds no entry, and the loop does not walk a container
        // that changes under it.
        const QList<HmiScreenEditor *> editors = screenEditors.values();
        screenEditors.clear();
        for (HmiScreenEditor *editor : editors) {
            // Unregistered before deletion, so the device is not left with a pointer to a deleted
            // editor.
            device->unregisterEditor(editor);
            delete editor;
        }
    }
    // The editors of an embedded HMI are frames of the PLC project, which
    // deletes them; their guarded pointers to this frame clear themselves.
    screenEditors.clear();
    screenTreeItems.clear();
}

// Builds the pages on the first call and returns at once on later ones. The sequence is build,
// connect, style, fill: the later steps need the widgets that buildPages makes.
void HmiManagerFrame::ensurePagesBuilt()
{
    if (pagesBuilt)
        return;
    // Set before the building starts, so that a call arriving from within it returns instead of
    // starting a second set of pages.
    pagesBuilt = true;
    buildPages();
    // The runtime fields are connected only after buildPages has put in their starting values.
    // Connected earlier, setting the history maximum to 200 or adding the first keyboard entry
    // would reach applyRuntimeEdits as though the user had changed it.
    for (QComboBox *combo : {startupLanguageCombo, historyLanguageCombo, keyboardCombo})
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &HmiManagerFrame::applyRuntimeEdits);
    for (QSpinBox *spin : {alarmHistoryMaxSpin, operationLogLimitSpin})
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &HmiManagerFrame::applyRuntimeEdits);
    for (QCheckBox *check : {keepAlarmHistoryCheck, keepOperationLogCheck})
        connect(check, &QCheckBox::toggled, this, &HmiManagerFrame::applyRuntimeEdits);
    // Text fields report when editing is finished rather than at each keystroke, so a half-typed
    // id is not written to the project.
    connect(projectIdEdit, &QLineEdit::editingFinished, this, &HmiManagerFrame::applyRuntimeEdits);
    // This field exists only in a frame without a PLC project.
    if (deviceAddressEdit)
        connect(deviceAddressEdit, &IpAddressEdit::editingFinished, this, &HmiManagerFrame::applyRuntimeEdits);
    setUpListPages();
    refreshLanguageCombos();
    refreshDefaultTemplateCombo();
    initManagerViews();
    refreshPages();
}

// Built before the frame shows, so that its show lays them out.
void HmiManagerFrame::setVisible(bool visible)
{
    // Hiding a frame that was never shown builds nothing, so a project can hold the frame without
    // paying for its pages.
    if (visible)
        ensurePagesBuilt();
    Framebase::setVisible(visible);
}

namespace {

// A page's row of buttons in a strip that scrolls sideways where the frame is
// narrower than the row: the row never widens the frame, nor the main window
// holding it, past the screen. The row's widgets are made inside the strip's
// content: a built widget moved under another parent is styled again whole.
class ButtonStrip : public QScrollArea
{
public:
    explicit ButtonStrip(QWidget *page) : QScrollArea(page)
    {
        setFrameShape(QFrame::NoFrame);
        // Lets the content grow with the strip, so a stretch in the row can push buttons to the
        // right. Once the strip is narrower than the content's minimum, the content keeps that
        // minimum and scrolls.
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *content = new QWidget(viewport());
        row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        setWidget(content);
    }
    // Adds the scroll bar's height only while the strip is too narrow. With content 700 wide and
    // 24 high and a 17-pixel bar, a width of 800 gives a height of 24 and a width of 600 gives 41.
    // Without the extra height the bar would cover the buttons.
    QSize sizeHint() const override
    {
        const QSize content = widget()->sizeHint();
        const bool scrolls = width() < widget()->minimumSizeHint().width();
        return {content.width(), content.height() + (scrolls ? horizontalScrollBar()->sizeHint().height() : 0)};
    }
    // A minimum width of zero is what lets the frame become narrower than the row; the height
    // stays that of the hint, so the row is not squeezed.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

    QHBoxLayout *row = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        // Its height follows its width: the scroll bar comes and goes.
        updateGeometry();
    }
};

// A row of buttons in a strip placed next in the page's layout.
QHBoxLayout *buttonRow(QBoxLayout *pageLayout)
{
    // The page layout must already be set on its page: a layout not yet installed has no parent
    // widget, and the strip would be made without a parent.
    auto *strip = new ButtonStrip(pageLayout->parentWidget());
    pageLayout->addWidget(strip);
    return strip->row;
}

// Makes the button inside the strip's content, thus below the page in the widget tree. That is
// what allows the wire helper in buildPages to find it again from the page.
QPushButton *rowButton(QHBoxLayout *row, const QString &text)
{
    auto *button = new QPushButton(text, row->parentWidget());
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(button);
    return button;
}

} // namespace

// Adds an empty page and stores its key as tab data. The key stays the same in both languages
// while the tab text is translated, so code that must recognise a page goes by the key, as
// currentPageAiPath does.
QWidget *HmiManagerFrame::addPage(const QString &text, const QString &key)
{
    auto *page = new QWidget(tabs);
    const int index = tabs->addTab(page, text);
    tabs->tabBar()->setTabData(index, key);
    return page;
}

// Makes the pages in the order in which their tabs appear. Small helpers build the shared parts;
// the screens, templates and dialogs pages connect their buttons on the spot, while most other
// pages are connected at the end through button texts. The pageLayout and row variables are reused
// from page to page and mean the page under construction.
void HmiManagerFrame::buildPages()
{
    auto listPage = [this](const QString &text, const QString &key, HmiPageWidget<HmiAiTable> &table,
                           const QStringList &headers, QVBoxLayout **pageLayout) {
        QWidget *page = addPage(text, key);
        auto *layout = new QVBoxLayout(page);
        // The number of columns is taken from the header list, so adding a header adds its column.
        table = new HmiAiTable(headers.size(), page);
        table->setHorizontalHeaderLabels(headers);
        layout->addWidget(table);
        if (pageLayout)
            *pageLayout = layout;
        return page;
    };
    // Ends the common part of a row: search bar, stretch, AI buttons. Buttons added afterwards
    // stand to the right of these, and what was added before stands to the left of the search bar.
    auto finishRow = [this](QTableWidget *table, QHBoxLayout *row, bool withSelected) {
        installSearchBar(row, table);
        row->addStretch(1);
        addAiButtons(row, withSelected);
    };
    // In a dialog, Enter can press an auto-default button. Turning this off keeps Enter, which
    // also steps through search matches, from creating or importing a screen.
    auto fixDefaults = [](QPushButton *button) {
        button->setAutoDefault(false);
        button->setDefault(false);
    };

    // Screens.
    QVBoxLayout *pageLayout = nullptr;
    QWidget *page = listPage(tr("Screens"), QStringLiteral("screens"), screenTable,
                             {tr("Id"), tr("Name"), tr("Description")}, &pageLayout);
    QHBoxLayout *row = buttonRow(pageLayout);
    row->setSpacing(6);
    row->addWidget(new QLabel(tr("Startup screen"), row->parentWidget()));
    startupCombo = new QComboBox(row->parentWidget());
    startupCombo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Caps the combo so that one long screen name does not take up the row.
    startupCombo->setMaximumWidth(200);
    row->addWidget(startupCombo);
    auto *previewStartup = new QPushButton(tr("Preview from startup"), row->parentWidget());
    row->addWidget(previewStartup);
    finishRow(screenTable, row, true);
    // The order of these texts is tied to the connections below, which pick the buttons by
    // position: 0 creates, 1 duplicates, 2 imports, 3 exports. A text inserted in the middle
    // shifts the handlers.
    const QStringList screenActions = {tr("New screen"), tr("Duplicate"), tr("Import"), tr("Export")};
    QList<QPushButton *> screenButtons;
    for (const QString &text : screenActions) {
        screenButtons.append(rowButton(row, text));
        fixDefaults(screenButtons.last());
    }
    connect(startupCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &HmiManagerFrame::onStartupChanged);
    connect(previewStartup, &QPushButton::clicked, this, &HmiManagerFrame::previewFromStartup);
    connect(screenButtons.at(0), &QPushButton::clicked, this, &HmiManagerFrame::newScreenTriggered);
    connect(screenButtons.at(1), &QPushButton::clicked, this, &HmiManagerFrame::duplicateSelectedScreen);
    connect(screenButtons.at(2), &QPushButton::clicked, this, &HmiManagerFrame::importScreenTriggered);
    connect(screenButtons.at(3), &QPushButton::clicked, this, &HmiManagerFrame::exportSelectedScreen);
    // The lambda drops the row and column of the signal; openScreenFromTable is given just the
    // table.
    connect(screenTable, &QTableWidget::cellDoubleClicked, this, [this] { openScreenFromTable(screenTable); });
    // Done after the row is filled, as the view buttons are put in at its front. From here on the
    // table's parent is the stack and not the page.
    installGalleryViews(page, pageLayout, screenTable, row);

    // Templates.
    page = listPage(tr("Templates"), QStringLiteral("templates"), templateTable,
                    {tr("Id"), tr("Name"), tr("Description"), tr("Used by"), tr("Default")}, &pageLayout);
    row = buttonRow(pageLayout);
    row->setSpacing(6);
    row->addWidget(new QLabel(tr("Default template"), row->parentWidget()));
    defaultTemplateCombo = new QComboBox(row->parentWidget());
    // Follows the width of its entries, with a fixed policy, so the layout neither stretches nor
    // squeezes it.
    defaultTemplateCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    defaultTemplateCombo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(defaultTemplateCombo);
    finishRow(templateTable, row, true);
    connect(rowButton(row, tr("New template")), &QPushButton::clicked, this, &HmiManagerFrame::newTemplateTriggered);
    connect(rowButton(row, tr("Open")), &QPushButton::clicked, this, &HmiManagerFrame::openSelectedTemplate);
    connect(rowButton(row, tr("Set as default")), &QPushButton::clicked, this,
            &HmiManagerFrame::setDefaultTemplateTriggered);
    connect(rowButton(row, tr("Delete")), &QPushButton::clicked, this, &HmiManagerFrame::deleteSelectedTemplate);
    connect(defaultTemplateCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &HmiManagerFrame::onDefaultTemplateChanged);
    connect(templateTable, &QTableWidget::cellDoubleClicked, this, [this] { openScreenFromTable(templateTable); });
    installGalleryViews(page, pageLayout, templateTable, row);

    // Dialogs.
    page = listPage(tr("Dialogs"), QStringLiteral("dialogs"), dialogTable, {tr("Id"), tr("Name"), tr("Description")},
                    &pageLayout);
    row = buttonRow(pageLayout);
    finishRow(dialogTable, row, true);
    connect(rowButton(row, tr("New dialog")), &QPushButton::clicked, this, &HmiManagerFrame::newDialogTriggered);
    connect(rowButton(row, tr("Open")), &QPushButton::clicked, this, &HmiManagerFrame::openSelectedDialog);
    connect(rowButton(row, tr("Delete")), &QPushButton::clicked, this, &HmiManagerFrame::deleteSelectedDialog);
    connect(dialogTable, &QTableWidget::cellDoubleClicked, this, [this] { openScreenFromTable(dialogTable); });
    installGalleryViews(page, pageLayout, dialogTable, row);

    // Navigation.
    page = addPage(tr("Navigation"), QStringLiteral("nav"));
    pageLayout = new QVBoxLayout(page);
    pageLayout->setSpacing(6);
    // An ordinary table, since its cells are edited in place. It therefore gets no button for
    // sending selected rows.
    navTable = new QTableWidget(0, 3, page);
    navTable->setHorizontalHeaderLabels({tr("In menu"), tr("Screen"), tr("Menu label")});
    navTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    navTable->setSelectionMode(QAbstractItemView::SingleSelection);
    navTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pageLayout->addWidget(navTable);
    row = buttonRow(pageLayout);
    finishRow(navTable, row, false);
    // Qt emits itemChanged for cells set by code as well as by the user, so code that fills this
    // table must keep those signals from being taken as edits.
    connect(navTable, &QTableWidget::itemChanged, this, &HmiManagerFrame::takeNavCell);

    // The list pages whose handlers come with their own parts of the designer.
    auto plainListPage = [&](const QString &text, const QString &key, HmiPageWidget<HmiAiTable> &table,
                             const QStringList &headers, const QStringList &buttons) {
        QWidget *listPageWidget = listPage(text, key, table, headers, &pageLayout);
        QHBoxLayout *listRow = buttonRow(pageLayout);
        finishRow(table, listRow, true);
        for (const QString &button : buttons)
            rowButton(listRow, button);
        return listPageWidget;
    };
    // Pages made with this list have rows that can be imported, exported and printed; the shorter
    // list is for pages with editing alone.
    const QStringList exchange = {tr("Import"), tr("Export"), tr("Print"), tr("Add"), tr("Edit"), tr("Delete")};
    const QStringList editing = {tr("Add"), tr("Edit"), tr("Delete")};
    plainListPage(tr("Alarms"), QStringLiteral("alarms"), alarmTable,
                  {tr("Id"), tr("Message"), tr("Description"), tr("Severity"), tr("Group"), tr("Mode"), tr("Variable")},
                  exchange);
    plainListPage(tr("Recipes"), QStringLiteral("recipes"), recipeTable,
                  {tr("Id"), tr("Name"), tr("Description"), tr("Params")}, editing);
    plainListPage(tr("Trends"), QStringLiteral("trends"), trendTable,
                  {tr("Id"), tr("Name"), tr("Description"), tr("Range"), tr("Pens")}, editing);

    // Users: login settings above the table.
    page = addPage(tr("Users"), QStringLiteral("users"));
    pageLayout = new QVBoxLayout(page);
    auto *login = new QFormLayout;
    login->setContentsMargins(0, 0, 0, 0);
    requireLoginCheck = new QCheckBox(tr("Require login (Runtime and preview)"), page);
    login->addRow(requireLoginCheck);
    guestLevelSpin = new QSpinBox(page);
    guestLevelSpin->setRange(0, 9);
    login->addRow(tr("Guest level"), guestLevelSpin);
    inactivityTimeoutSpin = new QSpinBox(page);
    // Counted in seconds, up to 86400 = 24 x 3600, one day. A spin box shows its special text at
    // the minimum, so 0 reads as "Off".
    inactivityTimeoutSpin->setRange(0, 86400);
    inactivityTimeoutSpin->setSuffix(QStringLiteral(" s"));
    inactivityTimeoutSpin->setSpecialValueText(tr("Off"));
    login->addRow(tr("Inactivity timeout"), inactivityTimeoutSpin);
    pageLayout->addLayout(login);
    userTable = new HmiAiTable(6, page);
    userTable->setHorizontalHeaderLabels(
        {tr("Id"), tr("Name"), tr("Level"), tr("Type"), tr("PIN / Password"), tr("Description")});
    pageLayout->addWidget(userTable);
    row = buttonRow(pageLayout);
    finishRow(userTable, row, true);
    for (const QString &button : exchange)
        rowButton(row, button);

    // Runtime settings.
    page = addPage(tr("Runtime"), QStringLiteral("runtime"));
    auto *form = new QFormLayout(page);
    startupLanguageCombo = new QComboBox(page);
    form->addRow(tr("Startup language"), startupLanguageCombo);
    historyLanguageCombo = new QComboBox(page);
    form->addRow(tr("History language"), historyLanguageCombo);
    projectIdEdit = new QLineEdit(page);
    form->addRow(tr("Project id"), projectIdEdit);
    alarmHistoryMaxSpin = new QSpinBox(page);
    // The range has to come before the value. A new spin box goes from 0 to 99 and cuts what lies
    // outside, so setting 200 first would leave 99. The operation log limit below follows the same
    // order.
    alarmHistoryMaxSpin->setRange(HmiRuntimeSettings::kAlarmHistoryLowest, HmiRuntimeSettings::kAlarmHistoryHighest);
    alarmHistoryMaxSpin->setValue(200);
    form->addRow(tr("Alarm history max"), alarmHistoryMaxSpin);
    keepAlarmHistoryCheck = new QCheckBox(tr("Keep alarm history after reload"), page);
    form->addRow(keepAlarmHistoryCheck);
    operationLogLimitSpin = new QSpinBox(page);
    operationLogLimitSpin->setRange(HmiRuntimeSettings::kLogCapacityLowest, HmiRuntimeSettings::kLogCapacityHighest);
    operationLogLimitSpin->setValue(3600);
    form->addRow(tr("Operation log limit"), operationLogLimitSpin);
    keepOperationLogCheck = new QCheckBox(tr("Keep operation log after reload"), page);
    form->addRow(keepOperationLogCheck);
    keyboardCombo = new QComboBox(page);
    // The shown text is translated and the item data is not, so a setting can be stored by its
    // data and read back under the other language.
    keyboardCombo->addItem(tr("Numeric"), QStringLiteral("numeric"));
    keyboardCombo->addItem(tr("Alphanumeric"), QStringLiteral("alphanumeric"));
    form->addRow(tr("On-screen keyboard"), keyboardCombo);
    // With a PLC project the field is not made, which is why ensurePagesBuilt checks the pointer
    // before connecting it.
    if (!plcProject) {
        deviceAddressEdit = new IpAddressEdit(page);
        deviceAddressEdit->setObjectName(QStringLiteral("deviceAddress"));
        form->addRow(tr("Device address"), deviceAddressEdit);
    }
    // Not among the fields connected to applyRuntimeEdits: typing here changes nothing until the
    // button beside it is pressed.
    unlockPasswordEdit = new QLineEdit(page);
    unlockPasswordEdit->setObjectName(QStringLiteral("unlockPasswordEdit"));
    unlockPasswordEdit->setEchoMode(QLineEdit::Password);
    auto *unlockButton = new QPushButton(tr("Set for the local runtime"), page);
    unlockButton->setObjectName(QStringLiteral("setUnlockPasswordButton"));
    connect(unlockButton, &QPushButton::clicked, this, &HmiManagerFrame::setLocalUnlockPasswordTriggered);
    auto *unlockRow = new QHBoxLayout;
    unlockRow->addWidget(unlockPasswordEdit, 1);
    unlockRow->addWidget(unlockButton);
    form->addRow(tr("Transfer unlock password"), unlockRow);

    // Tags: connection tabs above the table.
    page = addPage(tr("Tags"), QStringLiteral("tags"));
    pageLayout = new QVBoxLayout(page);
    // A bare tab bar without pages: one table serves the connections in turn and is filled again
    // when another tab becomes current.
    tagConnectionBar = new QTabBar(page);
    tagConnectionBar->setDocumentMode(true);
    tagConnectionBar->setExpanding(false);
    pageLayout->addWidget(tagConnectionBar);
    tagTable = new HmiAiTable(8, page);
    tagTable->setHorizontalHeaderLabels({tr("Id"), tr("Type"), tr("Description"), tr("Address"), tr("Range"),
                                         tr("Cycle"), tr("RW"), tr("Quality")});
    pageLayout->addWidget(tagTable);
    row = buttonRow(pageLayout);
    // Written out instead of calling finishRow, because the check box and the clean-up button
    // belong between the search bar and the stretch.
    installSearchBar(row, tagTable);
    showPlcMappedCheck = new QCheckBox(tr("Show PLC mapped variables"), row->parentWidget());
    row->addWidget(showPlcMappedCheck);
    connect(showPlcMappedCheck, &QCheckBox::toggled, this, [this] { refreshTagsPage(); });
    // A tab bar also emits this when code adds the first tab or removes the current one, so
    // refreshTagsPage can be called while the tabs themselves are being changed.
    connect(tagConnectionBar, &QTabBar::currentChanged, this, [this] { refreshTagsPage(); });
    rowButton(row, tr("Clean unreferenced"));
    row->addStretch(1);
    addAiButtons(row, true);
    for (const QString &button : exchange)
        rowButton(row, button);

    plainListPage(tr("Scripts"), QStringLiteral("scripts"), scriptTable, {tr("Id"), tr("Description"), tr("Script")},
                  editing);
    plainListPage(tr("Tasks"), QStringLiteral("tasks"), taskTable,
                  {tr("Id"), tr("Event"), tr("Description"), tr("Trigger"), tr("Script id")}, editing);
    plainListPage(tr("Connections"), QStringLiteral("connections"), connectionTable,
                  {tr("Id"), tr("Driver series"), tr("Host"), tr("Timeout"), tr("Version"), tr("Description")},
                  editing);

    // Locales: the default language above the table.
    page = addPage(tr("Locales"), QStringLiteral("locales"));
    pageLayout = new QVBoxLayout(page);
    // This page has two button rows, one above and one below the table. Both lie under the page,
    // so wire finds the buttons of either.
    QHBoxLayout *top = buttonRow(pageLayout);
    top->addWidget(new QLabel(tr("Default language"), top->parentWidget()));
    defaultLanguageCombo = new QComboBox(top->parentWidget());
    top->addWidget(defaultLanguageCombo, 1);
    rowButton(top, tr("Add language"));
    rowButton(top, tr("Remove language"));
    localeTable = new HmiAiTable(3, page);
    pageLayout->addWidget(localeTable);
    row = buttonRow(pageLayout);
    finishRow(localeTable, row, true);
    for (const QString &button : exchange)
        rowButton(row, button);

    page = plainListPage(tr("Resources"), QStringLiteral("resources"), resourceTable,
                         {tr("Path"), tr("Kind"), tr("File size"), tr("Nodes"), tr("Used by")},
                         {tr("Import"), tr("Add from gallery"), tr("Delete")});
    // Without tracking, Qt sends mouse moves only while a button is held. Mouse events of a
    // scrolling view arrive at its viewport, so the filter that feeds trackResourceHover has to
    // sit there.
    resourceTable->setMouseTracking(true);
    resourceTable->viewport()->setMouseTracking(true);
    resourceTable->viewport()->installEventFilter(this);

    // The row buttons and double clicks of the connections, tags and trends pages.
    auto wire = [this](QTableWidget *table, const QString &text, void (HmiManagerFrame::*slot)()) {
        for (QPushButton *button : table->parentWidget()->findChildren<QPushButton *>()) {
            if (button->text() == text)
                connect(button, &QPushButton::clicked, this, slot);
        }
    };
    wire(connectionTable, tr("Add"), &HmiManagerFrame::addConnectionTriggered);
    wire(connectionTable, tr("Edit"), &HmiManagerFrame::editConnectionTriggered);
    wire(connectionTable, tr("Delete"), &HmiManagerFrame::deleteConnectionTriggered);
    wire(tagTable, tr("Add"), &HmiManagerFrame::addTagTriggered);
    wire(tagTable, tr("Edit"), &HmiManagerFrame::editTagTriggered);
    wire(tagTable, tr("Delete"), &HmiManagerFrame::deleteTagTriggered);
    wire(tagTable, tr("Clean unreferenced"), &HmiManagerFrame::cleanUnreferencedAutoTags);
    wire(trendTable, tr("Add"), &HmiManagerFrame::addTrendTriggered);
    wire(trendTable, tr("Edit"), &HmiManagerFrame::editTrendTriggered);
    wire(trendTable, tr("Delete"), &HmiManagerFrame::deleteTrendTriggered);
    wire(alarmTable, tr("Add"), &HmiManagerFrame::addAlarmTriggered);
    wire(alarmTable, tr("Edit"), &HmiManagerFrame::editAlarmTriggered);
    wire(alarmTable, tr("Delete"), &HmiManagerFrame::deleteAlarmTriggered);
    wire(scriptTable, tr("Add"), &HmiManagerFrame::addScriptTriggered);
    wire(scriptTable, tr("Edit"), &HmiManagerFrame::editScriptTriggered);
    wire(scriptTable, tr("Delete"), &HmiManagerFrame::deleteScriptTriggered);
    wire(taskTable, tr("Add"), &HmiManagerFrame::addTaskTriggered);
    wire(taskTable, tr("Edit"), &HmiManagerFrame::editTaskTriggered);
    wire(taskTable, tr("Delete"), &HmiManagerFrame::deleteTaskTriggered);
    wire(localeTable, tr("Add language"), &HmiManagerFrame::addLocaleLanguageTriggered);
    wire(localeTable, tr("Remove language"), &HmiManagerFrame::removeLocaleLanguageTriggered);
    wire(localeTable, tr("Add"), &HmiManagerFrame::addLocaleTriggered);
    wire(localeTable, tr("Edit"), &HmiManagerFrame::editLocaleTriggered);
    wire(localeTable, tr("Delete"), &HmiManagerFrame::deleteLocaleTriggered);
    // These four pages are the ones whose rows were made with the exchange list. The slots share
    // one signature, which lets the entries have one tuple type and go through one loop.
    for (auto [table, exportSlot, importSlot, printSlot] :
         {std::make_tuple(alarmTable, &HmiManagerFrame::exportAlarmsTriggered, &HmiManagerFrame::importAlarmsTriggered,
                          &HmiManagerFrame::printAlarmsTriggered),
          std::make_tuple(localeTable, &HmiManagerFrame::exportLocalesTriggered, &HmiManagerFrame::importLocalesTriggered,
                          &HmiManagerFrame::printLocalesTriggered),
          std::make_tuple(tagTable, &HmiManagerFrame::exportTagsTriggered, &HmiManagerFrame::importTagsTriggered,
                          &HmiManagerFrame::printTagsTriggered),
          std::make_tuple(userTable, &HmiManagerFrame::exportUsersTriggered, &HmiManagerFrame::importUsersTriggered,
                          &HmiManagerFrame::printUsersTriggered)}) {
        wire(table, tr("Export"), exportSlot);
        wire(table, tr("Import"), importSlot);
        wire(table, tr("Print"), printSlot);
    }
    wire(recipeTable, tr("Add"), &HmiManagerFrame::addRecipeTriggered);
    wire(recipeTable, tr("Edit"), &HmiManagerFrame::editRecipeTriggered);
    wire(recipeTable, tr("Delete"), &HmiManagerFrame::deleteRecipeTriggered);
    // Resources has an Import button of its own, without Export and Print, and is therefore
    // connected apart from the loop above.
    wire(resourceTable, tr("Import"), &HmiManagerFrame::importResourceTriggered);
    wire(resourceTable, tr("Add from gallery"), &HmiManagerFrame::addGalleryResourceTriggered);
    wire(resourceTable, tr("Delete"), &HmiManagerFrame::deleteResourceTriggered);
    connect(recipeTable, &QTableWidget::cellDoubleClicked, this, &HmiManagerFrame::editRecipeTriggered);
    connect(alarmTable, &QTableWidget::cellDoubleClicked, this, &HmiManagerFrame::editAlarmTriggered);
    connect(scriptTable, &QTableWidget::cellDoubleClicked, this, &HmiManagerFrame::editScriptTriggered);
    connect(taskTable, &QTableWidget::cellDoubleClicked, this, &HmiManagerFrame::editTaskTriggered);
    connect(localeTable, &QTableWidget::cellDoubleClicked, this, &HmiManagerFrame::editLocaleTriggered);
    connect(defaultLanguageCombo, &QComboBox::currentTextChanged, this, &HmiManagerFrame::applyDefaultLangEdits);
    wire(userTable, tr("Add"), &HmiManagerFrame::addUserTriggered);
    wire(userTable, tr("Edit"), &HmiManagerFrame::editUserTriggered);
    wire(userTable, tr("Delete"), &HmiManagerFrame::deleteUserTriggered);
    connect(userTable, &QTableWidget::cellDoubleClicked, this, &HmiManagerFrame::editUserTriggered);
    // Connected after the ranges were set, so giving the spin boxes their limits does not count as
    // an edit of the login settings.
    connect(requireLoginCheck, &QCheckBox::toggled, this, &HmiManagerFrame::applyUserSettingsEdits);
    connect(guestLevelSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &HmiManagerFrame::applyUserSettingsEdits);
    connect(inactivityTimeoutSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &HmiManagerFrame::applyUserSettingsEdits);
    connect(connectionTable, &QTableWidget::cellDoubleClicked, this, &HmiManagerFrame::editConnectionTriggered);
    connect(tagTable, &QTableWidget::cellDoubleClicked, this, &HmiManagerFrame::editTagTriggered);
    connect(trendTable, &QTableWidget::cellDoubleClicked, this, &HmiManagerFrame::editTrendTriggered);
}

// Makes a search bar, puts it next in the row and records it under its table. A missing row or
// table, or a row not yet set on a widget, leaves the page without a bar, which the search methods
// allow for.
void HmiManagerFrame::installSearchBar(QHBoxLayout *row, QTableWidget *table)
{
    if (!row || !row->parentWidget() || !table)
        return;
    // Measures a throwaway button to match the height of the row's real ones under the current
    // style. A hint of 28 gives a bar of 28 with fields of 24; a hint of 23 gives the floor of 24
    // with fields of 20. The 4 taken off equal the layout's top and bottom margins.
    const int probe = QPushButton(row->parentWidget()).sizeHint().height();
    const int barHeight = probe >= 25 ? probe : 24;
    const int inner = barHeight - 4;
    auto *bar = new QFrame(row->parentWidget());
    bar->setObjectName(QStringLiteral("stSearchBar"));
    bar->setStyleSheet(QLatin1String(kSearchBarStyle));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->setAlignment(Qt::AlignVCenter);
    // Collects the bar's widgets and is copied into the map below. The copy holds the same
    // pointers, so the local can still be used for the connections after that.
    SearchBar record;
    record.edit = new QLineEdit(bar);
    record.edit->setPlaceholderText(tr("Find..."));
    record.edit->setMinimumWidth(160);
    record.edit->setMaximumWidth(260);
    record.edit->setFixedHeight(inner);
    // The frame sees the field's keys first, which is how Enter, Shift+Enter and Escape get their
    // meaning in eventFilter.
    record.edit->installEventFilter(this);
    layout->addWidget(record.edit);
    auto optionButton = [&](const QString &text, const QString &tip) {
        auto *button = new QToolButton(bar);
        button->setText(text);
        button->setToolTip(tip);
        button->setCheckable(true);
        button->setFixedHeight(inner);
        layout->addWidget(button);
        return button;
    };
    record.caseButton = optionButton(QStringLiteral("Aa"), tr("Case sensitive match"));
    record.wholeWordButton = optionButton(QStringLiteral("ab|"), tr("Match whole words"));
    record.regexButton = optionButton(QStringLiteral(".*"), tr("Use regular expression"));
    record.countLabel = new QLabel(tr("%1 of %2").arg(0).arg(0), bar);
    record.countLabel->setObjectName(QStringLiteral("stSearchCount"));
    record.countLabel->setFixedHeight(inner);
    record.countLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(record.countLabel);
    auto stepButton = [&](const QString &text, const QString &tip) {
        auto *button = new QToolButton(bar);
        button->setText(text);
        button->setToolTip(tip);
        button->setFixedSize(inner, inner);
        layout->addWidget(button);
        return button;
    };
    QToolButton *previous = stepButton(QStringLiteral("↑"), tr("Previous Match (Shift+Enter)"));
    QToolButton *next = stepButton(QStringLiteral("↓"), tr("Next Match (Enter)"));
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    bar->setFixedHeight(barHeight);
    // The layout is settled first so that its hint covers the widgets just added. The width is
    // then fixed, and the buttons beside the bar do not move as the count changes.
    layout->activate();
    bar->setFixedWidth(layout->sizeHint().width());
    row->addWidget(bar, 0, Qt::AlignVCenter);
    searchBars.insert(table, record);

    // The lambdas keep the table and not the record, so each call looks up the entry then in the
    // map, with its current match.
    connect(record.edit, &QLineEdit::textChanged, this, [this, table] { applyPageSearch(table); });
    for (QToolButton *option : {record.caseButton, record.wholeWordButton, record.regexButton})
        connect(option, &QToolButton::toggled, this, [this, table] { applyPageSearch(table); });
    connect(previous, &QToolButton::clicked, this, [this, table] { stepPageSearch(table, -1); });
    connect(next, &QToolButton::clicked, this, [this, table] { stepPageSearch(table, 1); });
}

// Turns the bar's text and options into one pattern. The table must have a search bar; callers
// check this first. Without the regex option the text is escaped, so "1.5" becomes "1\.5" and does
// not match "1x5".
QRegularExpression HmiManagerFrame::searchPattern(QTableWidget *table) const
{
    const SearchBar &bar = searchBars[table];
    QString pattern = bar.regexButton->isChecked() ? bar.edit->text() : QRegularExpression::escape(bar.edit->text());
    if (bar.wholeWordButton->isChecked())
        pattern = QStringLiteral("\\b(?:%1)\\b").arg(pattern);
    return QRegularExpression(pattern, bar.caseButton->isChecked() ? QRegularExpression::NoPatternOption
                                                                   : QRegularExpression::CaseInsensitiveOption);
}

// Empty text counts as no search and not as a wrong pattern, so the field is not marked while it
// is blank.
bool HmiManagerFrame::searchPatternInvalid(QTableWidget *table) const
{
    return !searchBars[table].edit->text().isEmpty() && !searchPattern(table).isValid();
}

// Returns, in ascending order, the rows in which at least one cell matches, and leaves the pattern
// used in the expression. No search bar, empty text and an invalid pattern give an empty list;
// callers tell the last case apart through searchPatternInvalid.
QList<int> HmiManagerFrame::searchMatchRows(QTableWidget *table, QRegularExpression *expression) const
{
    QList<int> rows;
    if (!table || !expression || !searchBars.contains(table))
        return rows;
    if (searchBars[table].edit->text().isEmpty())
        return rows;
    *expression = searchPattern(table);
    if (!expression->isValid()) {
        *expression = QRegularExpression();
        return rows;
    }
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem *item = table->item(row, column);
            // Empty cells are skipped because a pattern such as "x*" matches empty text and would
            // otherwise list rows for their blank cells.
            if (item && !item->text().isEmpty() && expression->match(item->text()).hasMatch()) {
                rows.append(row);
                // One hit is enough: going on would list the row again for a second matching cell,
                // and the count would be of cells instead of rows.
                break;
            }
        }
    }
    return rows;
}

namespace {

// Shows the position in the matches and marks the field. Invalid or empty text gives "0 of 0",
// with the invalid mark where it applies; a valid text without matches gives the same count with
// the not-found mark.
void showSearchStatus(QLineEdit *edit, QLabel *count, const QList<int> &rows, int current, bool invalid)
{
    bool notFound = false;
    const QString none = HmiManagerFrame::tr("%1 of %2").arg(0).arg(0);
    if (invalid || edit->text().isEmpty()) {
        count->setText(none);
    } else if (!rows.isEmpty()) {
        // The index starts at 0 and the display at 1: index 2 among 5 rows reads "3 of 5". An
        // index outside the list, such as -1 before a match is chosen, is shown as the first.
        const int shown = current < 0 || current >= rows.size() ? 1 : current + 1;
        count->setText(HmiManagerFrame::tr("%1 of %2").arg(shown).arg(rows.size()));
    } else {
        count->setText(none);
        notFound = true;
    }
    edit->setProperty("st_notfound", notFound);
    edit->setProperty("st_invalid", invalid);
    // Qt evaluates property selectors when a widget is polished. Without this pair the new
    // property values would not change the field's colours.
    edit->style()->unpolish(edit);
    edit->style()->polish(edit);
}

// Selects the row, makes its first cell current and scrolls it to the middle. On a gallery page
// the changed selection then also moves the gallery, through the handler set in
// installGalleryViews. A row outside the table is ignored.
void selectTableRow(QTableWidget *table, int row)
{
    if (row < 0 || row >= table->rowCount())
        return;
    table->selectRow(row);
    table->setCurrentCell(row, 0);
    if (QTableWidgetItem *item = table->item(row, 0))
        table->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

} // namespace

// Starts the search over from the first match, after a change of text or option. Table rows are
// not hidden, just selected; it is the gallery that gets filtered.
void HmiManagerFrame::applyPageSearch(QTableWidget *table)
{
    if (!searchBars.contains(table))
        return;
    SearchBar &bar = searchBars[table];
    bar.currentMatch = -1;
    QRegularExpression expression;
    const QList<int> rows = searchMatchRows(table, &expression);
    const bool invalid = searchPatternInvalid(table);
    showSearchStatus(bar.edit, bar.countLabel, rows, -1, invalid);
    // True also when nothing matches. The gallery then gets an empty list together with a true
    // flag, which differs from the empty list with a false flag that goes with blank or invalid
    // text.
    const bool filtering = !invalid && !bar.edit->text().isEmpty();
    if (HmiScreenGallery *gallery = galleryForTable(table)) {
        QStringList ids;
        for (int row : rows) {
            // Column 0 holds the id on the gallery pages, and the gallery knows its items by id
            // and not by row number.
            if (filtering && table->item(row, 0))
                ids.append(table->item(row, 0)->text());
        }
        gallery->filterByIds(ids, filtering);
    }
    if (!invalid && !rows.isEmpty()) {
        // Selecting comes after the filtering, so the gallery already has its new set of items
        // when the selection reaches it.
        bar.currentMatch = 0;
        showSearchStatus(bar.edit, bar.countLabel, rows, 0, false);
        selectTableRow(table, rows.first());
    }
}

// Moves to the next or previous match; only the sign of step matters. The rows are searched again
// on each call, so changes to the table since the last step are taken into account.
void HmiManagerFrame::stepPageSearch(QTableWidget *table, int step)
{
    if (!searchBars.contains(table) || !searchBars[table].edit)
        return;
    SearchBar &bar = searchBars[table];
    QRegularExpression expression;
    const QList<int> rows = searchMatchRows(table, &expression);
    const bool invalid = searchPatternInvalid(table);
    const int n = rows.size();
    if (invalid || n == 0) {
        bar.currentMatch = -1;
        showSearchStatus(bar.edit, bar.countLabel, rows, -1, invalid);
        return;
    }
    int c = bar.currentMatch;
    // Wraps at both ends. With 3 matches, index 2 going forward gives 3 % 3 = 0, and index 0 going
    // back gives (0 + 3 - 1) % 3 = 2; adding n first matters because -1 % 3 is -1 in C++. An index
    // no longer in range starts at the first match going forward and at the last going back.
    if (c >= 0 && c < n)
        c = step > 0 ? (c + 1) % n : (c + n - 1) % n;
    else
        c = step > 0 ? 0 : n - 1;
    bar.currentMatch = c;
    showSearchStatus(bar.edit, bar.countLabel, rows, c, false);
    selectTableRow(table, rows.at(c));
}

// Repeats the table's search with its present text. With matches this puts the selection back on
// the first one, so a caller that needs the old selection must restore it afterwards.
void HmiManagerFrame::reapplySearchFilter(QTableWidget *table)
{
    if (searchBars.contains(table))
        applyPageSearch(table);
}

// Serves two kinds of watched objects: the viewport of the resources table, whose events are
// observed and passed on, and the search fields, where some keys are consumed.
bool HmiManagerFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The check on the table is needed because search fields of earlier pages are watched before
    // the Resources page exists.
    if (resourceTable && watched == resourceTable->viewport())
        trackResourceHover(event);
    if (event->type() == QEvent::KeyPress) {
        for (auto it = searchBars.cbegin(); it != searchBars.cend(); ++it) {
            if (it->edit != watched)
                continue;
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                stepPageSearch(it.key(), (key->modifiers() & Qt::ShiftModifier) ? -1 : 1);
                // Returning true keeps the key from going further, so Enter does not also act on
                // the field or the widgets around it.
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                // Clearing emits textChanged, which runs applyPageSearch with empty text; nothing
                // else is needed here to reset the count and the gallery.
                it->edit->clear();
                return true;
            }
            break;
        }
    }
    return Framebase::eventFilter(watched, event);
}

// Replaces a page's table by a stack of table and gallery in the same place, adds the two view
// buttons and links the parts. A second call for the same table does nothing, as it would connect
// the signals twice.
void HmiManagerFrame::installGalleryViews(QWidget *page, QBoxLayout *pageLayout, QTableWidget *table, QHBoxLayout *row)
{
    if (!page || !pageLayout || !table || !row || managerViews.contains(table))
        return;
    // Read before the table is taken out, since afterwards the layout no longer knows its place.
    int index = pageLayout->indexOf(table);
    pageLayout->removeWidget(table);
    ManagerView view;
    view.stack = new QStackedWidget(page);
    // The table goes in first and the gallery second, so index 0 is the list and index 1 the
    // thumbnails. The selection handler below relies on that numbering.
    view.stack->addWidget(table);
    view.gallery = new HmiScreenGallery(view.stack);
    // Thumbnails are redrawn a little after a gallery appears: the timer gathers several such
    // signals into one refresh.
    connect(view.gallery, &HmiScreenGallery::shown, this, [this] { galleryRefreshTimer->start(); });
    view.stack->addWidget(view.gallery);
    view.stack->setCurrentWidget(view.gallery);
    pageLayout->insertWidget(index < 0 ? 0 : index, view.stack, 1);
    auto viewButton = [&](const QIcon &icon, const QString &tip) {
        auto *button = new QToolButton(row->parentWidget());
        button->setIcon(icon);
        button->setIconSize(QSize(16, 16));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setToolTip(tip);
        button->setCheckable(true);
        button->setFixedSize(28, 24);
        button->setStyleSheet(QLatin1String(kViewButtonStyle));
        return button;
    };
    view.listButton = viewButton(hmiListModeIcon(), tr("Show as a list"));
    view.previewButton = viewButton(hmiThumbnailModeIcon(), tr("Show screen thumbnails"));
    // Matches the gallery chosen above as the first view. It is set before the toggled signals are
    // connected, so it does not call setManagerViewMode.
    view.previewButton->setChecked(true);
    auto *group = new QButtonGroup(page);
    group->setExclusive(true);
    group->addButton(view.listButton);
    group->addButton(view.previewButton);
    // Both go in at position 0, so the one inserted last, the list button, ends up leftmost.
    row->insertWidget(0, view.previewButton);
    row->insertWidget(0, view.listButton);
    managerViews.insert(table, view);
    HmiScreenGallery *gallery = view.gallery;

    connect(view.listButton, &QToolButton::toggled, this, [this, table](bool on) {
        // Switching in an exclusive group toggles both buttons; only the one turned on acts. The
        // guard lets code set the buttons without starting another switch.
        if (on && !viewModeGuard)
            setManagerViewMode(table, false, true);
    });
    connect(view.previewButton, &QToolButton::toggled, this, [this, table](bool on) {
        if (on && !viewModeGuard)
            setManagerViewMode(table, true, true);
    });
    // Carries the table's selection to the gallery. The guard is up meanwhile, so the gallery's
    // own screenSelected signal does not come back to the table. With no current row the id is
    // empty. The second argument tells the gallery whether it is the view being shown.
    connect(table, &QTableWidget::itemSelectionChanged, this, [this, table, gallery, stack = view.stack] {
        if (selectionSyncGuard)
            return;
        selectionSyncGuard = true;
        const int row = table->currentRow();
        const QString id = row >= 0 && table->item(row, 0) ? table->item(row, 0)->text() : QString();
        gallery->selectScreen(id, stack->currentIndex() == 1);
        selectionSyncGuard = false;
    });
    // The way back: finds the row whose first cell holds the id and makes it current. An id that
    // is not in the table changes nothing, and the guard is lowered in either case.
    connect(gallery, &HmiScreenGallery::screenSelected, this, [this, table](const QString &id) {
        if (selectionSyncGuard || id.isEmpty())
            return;
        selectionSyncGuard = true;
        for (int r = 0; r < table->rowCount(); ++r) {
            if (table->item(r, 0) && table->item(r, 0)->text() == id) {
                if (table->currentRow() != r)
                    table->selectRow(r);
                table->setCurrentCell(r, 0);
                table->scrollToItem(table->item(r, 0), QAbstractItemView::PositionAtCenter);
                break;
            }
        }
        selectionSyncGuard = false;
    });
    connect(gallery, &HmiScreenGallery::screenActivated, this, [this, table] { openScreenFromTable(table); });
    const QString createText = table == templateTable ? tr("New template")
                               : table == dialogTable  ? tr("New dialog")
                                                       : tr("New screen");
    // Which item is created depends on the table. The same lambda serves the gallery's create
    // signal and its background menu, so the two cannot drift apart.
    auto create = [this, table] {
        if (table == templateTable)
            newTemplateTriggered();
        else if (table == dialogTable)
            newDialogTriggered();
        else
            newScreenTriggered();
    };
    connect(gallery, &HmiScreenGallery::createRequested, this, create);
    connect(gallery, &HmiScreenGallery::reorderRequested, this, &HmiManagerFrame::moveScreen);
    connect(gallery, &HmiScreenGallery::zoomChanged, this, [this](double zoom) {
        // The guard lets code change a gallery's zoom without the resulting signal starting
        // another change.
        if (!zoomGuard)
            setThumbZoom(zoom, true);
    });
    connect(gallery, &HmiScreenGallery::itemMenuRequested, this,
            [this, createText, create](const QString &id, const QPoint &globalPos) {
                // An id means the click was on an item, which gets the menu of that screen; an
                // empty id means the background, where creating is the one thing offered.
                if (!id.isEmpty()) {
                    screenTreeMenu(id);
                    return;
                }
                QMenu menu(this);
                menu.setObjectName(QStringLiteral("blackmenu"));
                connect(menu.addAction(createText), &QAction::triggered, this, create);
                menu.exec(globalPos);
            });
    gallery->setCreateText(createText);
}

// A table without a gallery gives a null pointer; callers use this as the test for a gallery page.
HmiScreenGallery *HmiManagerFrame::galleryForTable(QTableWidget *table) const
{
    return managerViews.value(table).gallery;
}

// Must come after the row is set on its widget, which is the buttons' parent. The second button is
// left out where rows cannot be sent one by one, as on the navigation page.
void HmiManagerFrame::addAiButtons(QHBoxLayout *row, bool withSelected)
{
    if (!row || !row->parentWidget())
        return;
    // The AI chat these buttons feed comes with the AI assistant.
    QPushButton *send = rowButton(row, tr("Send to AI"));
    send->setAutoDefault(false);
    connect(send, &QPushButton::clicked, this, &HmiManagerFrame::sendCurrentTabToAi);
    if (withSelected) {
        QPushButton *selected = rowButton(row, tr("Send selected to AI"));
        selected->setAutoDefault(false);
        connect(selected, &QPushButton::clicked, this, &HmiManagerFrame::sendSelectedRowsToAi);
    }
}

namespace {

// Fixed colours instead of palette ones: selected text stays black on light grey whatever theme
// the system has.
const char kListTableStyle[] =
    "QTableWidget {  border: none;  gridline-color: black;  background-color: white;}QTableWidget::item {  "
    "border-right: 1px solid black;  border-bottom: 1px solid black;}QTableWidget::item:selected {  "
    "background-color: #E0E0E0;  color: black;}QHeaderView {  border: none;}QHeaderView::section {  "
    "background-color: rgb(80, 80, 80);  color: rgb(255, 255, 255);  border-right: 1px solid black;  "
    "border-bottom: 1px solid black;  border-left: none;  border-top: none;  padding: 2px 4px;}";

} // namespace

// Gives the tables their look, menus and dragging. It must run once: a second run would connect
// the context menus again and each right click would open two in turn.
void HmiManagerFrame::setUpListPages()
{
    styleListTable(screenTable);
    if (navTable) {
        styleListTable(navTable);
        // Has to follow styleListTable, which turns editing off for the tables it styles; in the
        // other order the menu cells could not be edited.
        navTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                  | QAbstractItemView::EditKeyPressed);
        navTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        navTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        navTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        navTable->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(navTable, &QWidget::customContextMenuRequested, this, &HmiManagerFrame::showNavMenu);
    }
    // The casts bring the page wrappers to one pointer type, which the braced list of a range loop
    // requires.
    for (QTableWidget *table : {static_cast<QTableWidget *>(templateTable), static_cast<QTableWidget *>(dialogTable),
                                static_cast<QTableWidget *>(alarmTable), static_cast<QTableWidget *>(recipeTable),
                                static_cast<QTableWidget *>(trendTable), static_cast<QTableWidget *>(userTable),
                                static_cast<QTableWidget *>(tagTable), static_cast<QTableWidget *>(scriptTable),
                                static_cast<QTableWidget *>(taskTable), static_cast<QTableWidget *>(connectionTable),
                                static_cast<QTableWidget *>(localeTable), static_cast<QTableWidget *>(resourceTable)})
        styleListTable(table);
    const QString add = tr("Add");
    // Pairs each table with the text and action of its create entry. The navigation table is
    // missing because it has a menu of its own, connected above.
    const QList<std::tuple<QTableWidget *, QString, std::function<void()>>> menus = {
        {screenTable, tr("New screen"), [this] { newScreenTriggered(); }},
        {templateTable, tr("New template"), [this] { newTemplateTriggered(); }},
        {dialogTable, tr("New dialog"), [this] { newDialogTriggered(); }},
        {alarmTable, add, [this] { addAlarmTriggered(); }},
        {recipeTable, add, [this] { addRecipeTriggered(); }},
        {trendTable, add, [this] { addTrendTriggered(); }},
        {userTable, add, [this] { addUserTriggered(); }},
        {tagTable, add, [this] { addTagTriggered(); }},
        {scriptTable, add, [this] { addScriptTriggered(); }},
        {taskTable, add, [this] { addTaskTriggered(); }},
        {connectionTable, add, [this] { addConnectionTriggered(); }},
        {localeTable, add, [this] { addLocaleTriggered(); }},
        {resourceTable, tr("Import"), [this] { importResourceTriggered(); }},
    };
    for (const auto &entry : menus)
        installListContextMenu(std::get<0>(entry), std::get<1>(entry), std::get<2>(entry));
    for (const auto &entry : aiTables())
        enableListDrag(entry.first);
}

// The common look of the list tables: whole rows, one at a time, not editable. A table that needs
// something else changes it after this call.
void HmiManagerFrame::styleListTable(QTableWidget *table)
{
    if (!table)
        return;
    table->setShowGrid(true);
    table->setGridStyle(Qt::SolidLine);
    table->setAlternatingRowColors(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setStyleSheet(QLatin1String(kListTableStyle));
    table->verticalHeader()->setVisible(false);
    // The font's own minimum would round the 24-pixel rows up.
    table->verticalHeader()->setMinimumSectionSize(24);
    table->verticalHeader()->setDefaultSectionSize(24);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setStretchLastSection(true);
}

// Whether a table has a gallery is looked up at the right click and not here, so it does not
// matter if the gallery is installed before or after.
void HmiManagerFrame::installListContextMenu(QTableWidget *table, const QString &text,
                                             const std::function<void()> &slot)
{
    if (!table)
        return;
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this, [this, table, text, slot](const QPoint &pos) {
        if (galleryForTable(table))
            galleryTableMenu(table, pos, text, slot);
        else
            listTableMenu(table, pos, text, slot);
    });
}

// On a row this opens the same menu as a right click on the gallery item; on empty space it offers
// creation alone. The position is relative to the viewport, which is why both itemAt and the
// mapping to the screen use it as it is.
void HmiManagerFrame::galleryTableMenu(QTableWidget *table, const QPoint &pos, const QString &text,
                                       const std::function<void()> &slot)
{
    if (const QTableWidgetItem *item = table->itemAt(pos)) {
        // The row is made current and selected before the id is read, as selectedRowId goes by the
        // table's selection. A row without an id opens no menu.
        table->clearSelection();
        table->setCurrentCell(item->row(), 0);
        table->selectRow(item->row());
        const QString id = selectedRowId(table);
        if (!id.isEmpty())
            screenTreeMenu(id);
        return;
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("blackmenu"));
    connect(menu.addAction(text), &QAction::triggered, this, [slot] { slot(); });
    menu.exec(table->viewport()->mapToGlobal(pos));
}

// Offers sending to the AI in both cases and adds the create entry only for a click on empty
// space.
void HmiManagerFrame::listTableMenu(QTableWidget *table, const QPoint &pos, const QString &text,
                                    const std::function<void()> &slot)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("blackmenu"));
    const QTableWidgetItem *item = table->itemAt(pos);
    // A right click does not have to select the row under it, so this makes sure that "selected"
    // in the menu means the row clicked. A row already selected is left as it is.
    if (item && !item->isSelected()) {
        table->clearSelection();
        table->selectRow(item->row());
    }
    if (!item) {
        connect(menu.addAction(text), &QAction::triggered, this, [slot] { slot(); });
        menu.addSeparator();
    }
    connect(menu.addAction(tr("Send to AI")), &QAction::triggered, this, &HmiManagerFrame::sendCurrentTabToAi);
    QAction *selected = menu.addAction(tr("Send selected to AI"));
    // Greyed out when the selection yields no paths, so the action cannot be started with nothing
    // to send.
    selected->setEnabled(!aiPathsForSelectedRows(table).isEmpty());
    connect(selected, &QAction::triggered, this, &HmiManagerFrame::sendSelectedRowsToAi);
    menu.exec(table->viewport()->mapToGlobal(pos));
}

// Joins the project's HMI folder and the current tab's key: root "plc/hmi" on the alarms page
// gives "plc/hmi/alarms". Without a root the result is empty, and without a key it is the root
// alone.
QString HmiManagerFrame::currentPageAiPath() const
{
    const QString root = hmiRootDir().trimmed();
    if (root.isEmpty())
        return QString();
    const QString key = tabs ? tabs->tabBar()->tabData(tabs->currentIndex()).toString().trimmed() : QString();
    return key.isEmpty() ? root : root + QLatin1Char('/') + key;
}

void HmiManagerFrame::showWarning(const QString &text)
{
    ModernMessageBox::warning(dialogParent(), QStringLiteral("HMI"), text, QMessageBox::Ok);
}

// Hands a change to the store and shows the reason if it is refused. The result tells the caller
// whether the project holds the change, so it can put a field back. Code that must delay or drop
// the warning calls store.apply itself, as the device constructor does.
bool HmiManagerFrame::writeProject(const HmiChange &change)
{
    const HmiApplied applied = store.apply(change);
    if (!applied.taken())
        showWarning(applied.refusal);
    return applied.taken();
}
