/*
 * Shows one ladder network as a header bar above a graphics view, and handles what is dragged onto
 * that view. The scene exists from construction, but the header and view are made only when the
 * form is first painted in sight or when a caller asks for one of them. Until then the setters
 * keep label, zoom, folding, breakpoint and button visibility in members, and buildForm applies
 * them all at the end. The network holds the lock, note and exclusion state, which the show
 * methods read back from it. Form and network end together, whichever is destroyed first.
 */
#include "LDEditbaseForm.h"

#include "CommentDialog.h"
#include <ladder/cells/Element.h>
#include "LDScene.h"
#include "NetworkScene.h"
#include <ladder/doc/undo/LadderCommands.h>
#include "LadderParams.h"
#include "LadderProgram.h"
#include "SimpleCells.h"
#include "UserFunc_Element.h"
#include "ldeditsForm.h"

#include <app/Global.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/commands/AiChatCommands.h>
#include <project/ProjectMag.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QDrag>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// copyNetwork writes the clipboard under this name and the context menu looks for the same name
// before it enables replacing, so the spelling must stay the same for both.
const char *const kCloneFormat = "LDEIDT_CLONE";
// The header bar's height, and a folded network's.
constexpr int kHeaderHeight = 20;

// A header's icons are read from their files once: a listing of thousands of
// networks makes as many headers. They go with the application.
QIcon headerIcon(const char *unchecked, const char *checked)
{
    static QHash<QByteArray, QIcon> icons;
    // The static flag registers the routine once. Qt runs it while the application object is being
    // destroyed, so the cached icons don't outlive it as static data would.
    static const bool cleared = (qAddPostRoutine([] { icons.clear(); }), true);
    (void)cleared;
    // Both paths go into the key, so one unchecked picture paired with two different checked ones
    // gets two entries. Without a checked picture the key ends in the bar.
    const QByteArray key = QByteArray(unchecked) + '|' + QByteArray(checked ? checked : "");
    auto found = icons.constFind(key);
    if (found != icons.constEnd())
        return *found;
    QIcon icon{QString::fromLatin1(unchecked)};
    if (checked)
        icon.addFile(QLatin1String(checked), QSize(), QIcon::Normal, QIcon::On);
    return *icons.insert(key, icon);
}

QPushButton *headerButton(QWidget *parent, const char *name, const char *unchecked, const char *checked,
                          const char *tip, bool checkable)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setMaximumSize(27, 27);
    button->setFlat(true);
    button->setIcon(headerIcon(unchecked, checked));
    button->setCheckable(checkable);
    button->setToolTip(LDEditbaseForm::tr(tip));
    return button;
}

} // namespace

IdeGraphicView::IdeGraphicView(QWidget *parent)
    : QGraphicsView(parent)
{
    setAcceptDrops(true);
}

namespace {

const QString projectTreeFormat = QStringLiteral("darg_project_tree");
const QString functionTreeFormat = QStringLiteral("darg_funtion_tree");
const QString moveFormat = QStringLiteral("DRAG_MOVE");

} // namespace

// Gives null for a scene of another kind, a read-only network or an editor in preview. A network
// without an editor still counts as editable.
LDScene *IdeGraphicView::editableScene() const
{
    auto *network = dynamic_cast<LDScene *>(scene());
    if (!network || network->isReadOnly())
        return nullptr;
    ldeditsForm *editor = network->programEditor();
    return editor && editor->isPreview() ? nullptr : network;
}

namespace {

const QString variableTreeFormat = QStringLiteral("darg_fb_var_tree");

// The payload is a single QString in QDataStream form. Missing or truncated data leaves the name
// empty, and callBoxTaking turns that down.
QString draggedVariable(const QMimeData *data)
{
    QDataStream stream(data->data(variableTreeFormat));
    QString name;
    stream >> name;
    return name;
}

// The first call box at the point whose pin there takes the variable; with
// `bind` set it binds it as well.
UserFunc_Element *callBoxTaking(LDScene *network, const QPointF &scenePos, const QString &name, bool bind)
{
    if (name.isEmpty())
        return nullptr;
    // Items come topmost first. A box that refuses lets the one beneath it be tried, and the first
    // success ends the loop, so one drop binds at most one box.
    for (QGraphicsItem *item : network->items(scenePos)) {
        auto *box = dynamic_cast<UserFunc_Element *>(item);
        if (box && (bind ? box->dropOperand(scenePos, name) : box->canDropOperand(scenePos, name)))
            return box;
    }
    return nullptr;
}

} // namespace

// Entering runs the same checks as moving, so the cursor shows the right answer before the first
// move event.
void IdeGraphicView::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void IdeGraphicView::dragMoveEvent(QDragMoveEvent *event)
{
    const QMimeData *data = event->mimeData();
    LDScene *network = editableScene();
    if (data->hasFormat(projectTreeFormat) || data->hasFormat(functionTreeFormat)) {
        if (!network) {
            event->ignore();
            return;
        }
        network->pressAt(viewport()->mapToGlobal(event->pos()));
        event->accept();
        return;
    }
    // A variable is accepted only over a pin that would take it, so the answer changes as the
    // pointer moves. Passing false asks canDropOperand and leaves the binding to the drop.
    if (data->hasFormat(variableTreeFormat)) {
        const QPointF at = mapToScene(event->pos());
        UserFunc_Element *box = network ? callBoxTaking(network, at, draggedVariable(data), false) : nullptr;
        if (!box) {
            event->setDropAction(Qt::IgnoreAction);
            event->ignore();
            return;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        network->pressAt(viewport()->mapToGlobal(event->pos()));
        return;
    }
    if (data->hasFormat(moveFormat)) {
        // A drag of cells is refused while Ctrl is held; dropEvent makes the same test, so the two
        // must change together.
        if (!network || (event->keyboardModifiers() & Qt::ControlModifier)) {
            event->ignore();
            return;
        }
        network->pressAt(viewport()->mapToGlobal(event->pos()));
        event->accept();
        return;
    }
    event->accept();
}

void IdeGraphicView::dragLeaveEvent(QDragLeaveEvent *event)
{
    if (QApplication::mouseButtons() != Qt::NoButton)
        event->accept();
    else
        event->ignore();
}

void IdeGraphicView::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    auto *network = dynamic_cast<LDScene *>(scene());
    if (network && (data->hasFormat(projectTreeFormat) || data->hasFormat(functionTreeFormat))) {
        // dropTarget is static, one for all scenes, and is set before the editor's handler runs.
        LDScene::dropTarget = network;
        if (ldeditsForm *editor = network->programEditor()) {
            // The editor's handlers expect positions in the editor's own coordinates. With the
            // viewport at (0, 200) in the editor, a drop at (10, 30) is passed on as (10, 230).
            QDropEvent mapped(editor->mapFromGlobal(viewport()->mapToGlobal(event->pos())), event->possibleActions(),
                              data, event->mouseButtons(), event->keyboardModifiers());
            if (data->hasFormat(projectTreeFormat))
                editor->dropProjectTreeItem(&mapped);
            else
                editor->dropFunctionTreeItem(&mapped);
            // The handler saw only the copy, so its verdict has to be carried back to the event Qt
            // is waiting on.
            event->setAccepted(mapped.isAccepted());
        }
        return;
    }
    if (data->hasFormat(variableTreeFormat) && editableScene()) {
        // Passing true makes the search bind the variable as it tests, so the condition itself
        // carries out the drop.
        if (callBoxTaking(network, mapToScene(event->pos()), draggedVariable(data), true)) {
            event->acceptProposedAction();
            return;
        }
        event->ignore();
        return;
    }
    // No cells are moved here. The drop records the target scene and accepts, and the source of
    // the drag gets the action as the result of its exec.
    if (data->hasFormat(moveFormat) && !(event->keyboardModifiers() & Qt::ControlModifier) && editableScene()) {
        LDScene::dropTarget = network;
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

// Takes the given network or makes one, and from then on the form's end is the network's end too.
// No widgets are made here, so the calls at the bottom store state and set the height.
LDEditbaseForm::LDEditbaseForm(ldeditsForm *editorForm, LadderNetwork *network)
    : QWidget(editorForm), m_network(network), editor(editorForm)
{
    setObjectName(QStringLiteral("LDEditbaseForm"));
    setFocusPolicy(Qt::StrongFocus);
    // With an editor the new network belongs to its program. Without one it has no program, and
    // the destructor deletes it directly.
    if (!m_network)
        m_network = editor ? editor->program()->createNetwork() : new LadderNetwork(nullptr);
    // Shown before the form is the network's view: what the showing tells the view asks the form's scene.
    m_scene = sceneShowing(m_network);
    m_network->setView(this);
    // When the network goes first it takes the form along. The pointer is cleared before the
    // delete so that the destructor stops before it touches the dying network.
    connect(m_network, &QObject::destroyed, this, [this] {
        m_network = nullptr;
        delete this;
    });
    if (editor) {
        connect(ldScene(), &LDScene::onDelNet, editor, &ldeditsForm::del_network);
        connect(ldScene(), &LDScene::onInsertNet, editor, &ldeditsForm::insertNet);
        connect(ldScene(), &LDScene::onAppendNet, editor, &ldeditsForm::appendNet);
    }
    showLabel(m_network->label());
    showLock();
    fitHeight();
}

LDScene *LDEditbaseForm::ldScene() const { return static_cast<LDScene *>(m_scene.data()); }

LDEditbaseForm::~LDEditbaseForm()
{
    // The view lets go of the scene before the scene is deleted; the view itself is a child widget
    // and outlives this body.
    if (m_view)
        m_view->setScene(nullptr);
    delete ldScene();
    if (!m_network)
        return;
    // The connection must go before the network does, or its destroyed signal would delete this
    // form a second time.
    disconnect(m_network, nullptr, this, nullptr);
    m_network->setView(nullptr);
    // A program must take the network out of its own keeping; a network without one has no other
    // owner.
    if (LadderProgram *program = m_network->program())
        program->discardNetwork(m_network);
    else
        delete m_network;
}

// Makes the widgets once, with m_view as the mark that they exist, and then brings them up to the
// state stored so far. A new setter that can run earlier needs both a member and a line here.
void LDEditbaseForm::buildForm()
{
    if (m_view)
        return;
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    buildHeader();
    layout->addWidget(m_header);

    m_view = new IdeGraphicView(this);
    m_view->setObjectName(QStringLiteral("graphicsView"));
    QFont viewFont = m_view->font();
    viewFont.setPointSize(8);
    m_view->setFont(viewFont);
    m_view->setMouseTracking(true);
    m_view->setBackgroundBrush(QColor(255, 255, 255));
    layout->addWidget(m_view);
    m_view->setInteractive(true);
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setScene(ldScene());
    m_view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    m_view->setRenderHint(QPainter::Antialiasing, true);
    m_view->setRenderHint(QPainter::TextAntialiasing, false);
    // Connecting before the state is applied does no harm: clicked and pressed come from user
    // action and not from setChecked, so restoring a state doesn't mark the program as changed.
    connectHeader();

    m_nameLabel->setText(m_labelText);
    if (m_reviewReadOnly)
        applyReviewLabel();
    applyNote();
    applyLock();
    showExcluded();
    m_breakpointButton->setChecked(m_breakpointChecked);
    applyHeaderShown();
    applyMonitorLook();
    applyHeaderStyle();
    applyZoom();
    m_view->setVisible(!m_viewHidden);
    m_foldButton->setChecked(m_viewHidden);
    m_view->horizontalScrollBar()->setValue(0);
    m_view->verticalScrollBar()->setValue(0);
    // Qt leaves children added to an already visible parent hidden until they are shown
    // explicitly.
    m_header->show();
    // A form made while shown lays its widgets out at once, as showing it would.
    if (isVisible()) {
        layout->activate();
        // showEvent has already passed for a form that is visible by now, and it skipped this step
        // because there was no view.
        settleShownForm();
    }
}

// Creates the header's widgets with default texts and states. It connects nothing and reads
// nothing from the network; buildForm does both afterwards, once the view exists too.
void LDEditbaseForm::buildHeader()
{
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("widget_3"));
    m_header->setMinimumSize(0, kHeaderHeight);
    m_header->setMaximumHeight(kHeaderHeight);
    auto *bar = new QHBoxLayout(m_header);
    bar->setObjectName(QStringLiteral("horizontalLayout"));
    bar->setSpacing(0);
    bar->setContentsMargins(0, 0, 0, 0);
    m_foldButton = new QPushButton(m_header);
    m_foldButton->setObjectName(QStringLiteral("pushButton_newwork"));
    m_foldButton->setMinimumSize(0, 20);
    m_foldButton->setMaximumSize(32, 20);
    QIcon fold(QStringLiteral(":/ambrel/images/fold-.png"));
    fold.addFile(QStringLiteral(":/ambrel/images/fold+.png"), QSize(), QIcon::Normal, QIcon::On);
    m_foldButton->setIcon(fold);
    m_foldButton->setIconSize(QSize(20, 20));
    m_foldButton->setFlat(true);
    m_foldButton->setCheckable(true);
    bar->addWidget(m_foldButton);

    m_nameLabel = new QLabel(tr("Network"), m_header);
    m_nameLabel->setObjectName(QStringLiteral("networkname"));
    m_nameLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_nameLabel->setMinimumSize(0, kHeaderHeight);
    m_nameLabel->setMaximumHeight(kHeaderHeight);
    QFont bold = m_nameLabel->font();
    bold.setWeight(75);
    m_nameLabel->setFont(bold);
    m_nameLabel->setToolTip(tr("Drag to the AI chat input to reference this network"));
    bar->addWidget(m_nameLabel);
    // The label and the fold button share the event filter, so the network reference can be
    // dragged from either.
    m_nameLabel->installEventFilter(this);
    m_foldButton->installEventFilter(this);

    auto *noteArea = new QWidget(m_header);
    noteArea->setObjectName(QStringLiteral("widget"));
    noteArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    noteArea->setMinimumSize(0, 20);
    noteArea->setMaximumWidth(300);
    auto *noteLayout = new QVBoxLayout(noteArea);
    noteLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    noteLayout->setSpacing(0);
    noteLayout->setContentsMargins(noteLayout->contentsMargins().left(), 0, noteLayout->contentsMargins().right(), 0);
    m_noteButton = new QPushButton(tr("Note"), noteArea);
    m_noteButton->setObjectName(QStringLiteral("pushButton"));
    QFont noteFont = m_noteButton->font();
    noteFont.setPointSize(9);
    m_noteButton->setFont(noteFont);
    m_noteButton->setFlat(true);
    noteLayout->addWidget(m_noteButton);
    bar->addWidget(noteArea);
    bar->addStretch(1);

    m_breakpointButton = new QPushButton(m_header);
    m_breakpointButton->setObjectName(QStringLiteral("ptn_breakpoint"));
    m_breakpointButton->setFixedSize(20, 20);
    m_breakpointButton->setStyleSheet(QStringLiteral("border: none; background-color: #c0c0c0;"));
    QIcon bp(QStringLiteral(":/ambrel/images/icon16X16/breakpoint_disable.png"));
    bp.addFile(QStringLiteral(":/ambrel/images/icon16X16/breakpoint_en.png"), QSize(), QIcon::Normal, QIcon::On);
    m_breakpointButton->setIcon(bp);
    m_breakpointButton->setIconSize(QSize(16, 16));
    m_breakpointButton->setCheckable(true);
    m_breakpointButton->setFlat(true);
    m_breakpointButton->setToolTip(tr("Breakpoint"));
    m_breakpointButton->hide();
    bar->addWidget(m_breakpointButton);

    m_formatLabel = new QLabel(tr(" Display format "), m_header);
    m_formatLabel->setObjectName(QStringLiteral("label_format"));
    m_formatLabel->hide();
    bar->addWidget(m_formatLabel);
    m_formatBox = new QComboBox(m_header);
    m_formatBox->setObjectName(QStringLiteral("comboBox"));
    m_formatBox->hide();
    bar->addWidget(m_formatBox);

    m_alignButton = headerButton(m_header, "pushButton_ailgn", ":/ambrel/images/ladder/align.svg", nullptr,
                                 "Alignment component", false);
    m_lockButton = headerButton(m_header, "pushButton_lock", ":/ambrel/images/unlock.png",
                                ":/ambrel/images/lock.png", "Read-only", true);
    m_unbuildButton = headerButton(m_header, "pushButton_unbuild", ":/ambrel/images/build.png",
                                   ":/ambrel/images/unbuild.png", "Exclude from build", true);
    // A button whose icon is not in the resources would be a blank square.
    const std::pair<QPushButton *, const char *> fallbacks[] = {
        {m_alignButton, "≡"}, {m_lockButton, "L"}, {m_unbuildButton, "B"}};
    for (const auto &f : fallbacks) {
        // An icon made from a path is not null even when the file is missing, so the test asks for
        // its sizes instead.
        if (f.first->icon().availableSizes().isEmpty())
            f.first->setText(QString::fromUtf8(f.second));
    }
    bar->addWidget(m_alignButton);
    bar->addWidget(m_lockButton);
    bar->addWidget(m_unbuildButton);
}

void LDEditbaseForm::connectHeader()
{
    connect(m_foldButton, &QPushButton::clicked, this, &LDEditbaseForm::onFoldClicked);
    connect(m_noteButton, &QPushButton::clicked, this, &LDEditbaseForm::onNoteClicked);
    connect(m_breakpointButton, &QPushButton::clicked, this, &LDEditbaseForm::onBreakpointClicked);
    connect(m_alignButton, &QPushButton::clicked, this, &LDEditbaseForm::onAlignClicked);
    // The signal carries the state the button has already taken.
    connect(m_lockButton, &QPushButton::clicked, this, [this](bool checked) {
        setLocked(checked);
        markChangedByUser();
    });
    // The state the button is about to take.
    connect(m_unbuildButton, &QPushButton::pressed, this, [this] {
        // Pressed arrives before the button toggles, hence the negation. An unchecked button
        // excludes the network at once and checks itself on release; if showExcluded had checked
        // it in between, the release would uncheck it again.
        setExcluded(!m_unbuildButton->isChecked());
        markChangedByUser();
    });

    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QWidget::customContextMenuRequested, this, &LDEditbaseForm::onWidget3ContextMenuRequested,
            Qt::UniqueConnection);
    // Each child hands its right click to the same menu. The handler expects header coordinates,
    // so a click at x 5 on a button placed at x 100 is passed on as 105, and mapTo also covers
    // widgets nested deeper.
    for (QWidget *child : m_header->findChildren<QWidget *>()) {
        child->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(child, &QWidget::customContextMenuRequested, this, [this, child](const QPoint &pos) {
            onWidget3ContextMenuRequested(child->mapTo(m_header, pos));
        });
    }
}

// Asking for the view builds the form, in sight or not. Code that must not cause that tests m_view
// instead.
QGraphicsView *LDEditbaseForm::view()
{
    buildForm();
    return m_view;
}

QWidget *LDEditbaseForm::headerBar()
{
    buildForm();
    return m_header;
}

// Joins the host's path and the network's label, so "Main/Logic" and "Network 3" give
// "Main/Logic#Network 3". Without an editor, path or label the result is empty, which disables the
// menu entry and prevents the drag.
QString LDEditbaseForm::aiReferenceText() const
{
    if (!editor)
        return QString();
    const QString path = editor->hostFullPath().trimmed();
    const QString label = m_labelText.trimmed();
    return path.isEmpty() || label.isEmpty() ? QString() : path + QLatin1Char('#') + label;
}

// The text is kept even when there is no label yet; buildForm and aiReferenceText read the stored
// copy.
void LDEditbaseForm::showLabel(const QString &text)
{
    m_labelText = text;
    if (m_nameLabel)
        m_nameLabel->setText(text);
}

QString LDEditbaseForm::noteButtonText() const { return noteCaption(); }

QString LDEditbaseForm::noteCaption() const
{
    const QString text = m_network->note();
    if (text.isEmpty())
        return tr("Note");
    // The caption is the note's first line, cut after 30 characters: a line of 30 is shown whole,
    // one of 31 becomes 30 characters and four dots. The tooltip holds the full note.
    const QString first = text.section(QLatin1Char('\n'), 0, 0);
    return first.size() <= 30 ? first : first.left(30) + QStringLiteral("....");
}

void LDEditbaseForm::showNote()
{
    if (m_noteButton)
        applyNote();
}

void LDEditbaseForm::applyNote()
{
    m_noteButton->setText(noteCaption());
    m_noteButton->setToolTip(m_network->note());
}

void LDEditbaseForm::onNoteClicked()
{
    CommentDialog dialog(isEditingBlocked());
    dialog.setText(m_network->note());
    // Cancelling leaves both the note and the program's changed state as they were.
    if (dialog.exec() == QDialog::Accepted) {
        setNote(dialog.text());
        markChangedByUser();
    }
}

// Called from the handlers of user actions rather than from the setters, so setting a value from
// code doesn't count as an edit by itself. A network without a program has nothing to mark.
void LDEditbaseForm::markChangedByUser()
{
    if (LadderProgram *program = m_network->program())
        program->markChanged();
}

void LDEditbaseForm::showLock()
{
    // A locked network brings the exclude button into view. The flag is only raised here, so
    // unlocking doesn't hide the button again.
    if (m_network->isLocked())
        m_shown.unbuild = true;
    if (m_view) {
        applyLock();
        applyHeaderShown();
    }
}

void LDEditbaseForm::applyLock()
{
    const bool value = m_network->isLocked();
    QColor background(255, 255, 255);
    // The review colour takes precedence over the grey of a locked network, and a fixed colour
    // stands in when the given one is invalid.
    if (m_reviewReadOnly)
        background = m_reviewColor.isValid() ? m_reviewColor : QColor(204, 222, 208);
    else if (value)
        background = QColor(230, 230, 230);
    m_view->setBackgroundBrush(background);
    m_view->viewport()->update();
    const QSignalBlocker block(m_lockButton);
    m_lockButton->setChecked(value);
}

void LDEditbaseForm::showExcluded()
{
    // While the user holds it down, the button takes its new state by itself.
    if (!m_unbuildButton || m_unbuildButton->isDown())
        return;
    const QSignalBlocker block(m_unbuildButton);
    m_unbuildButton->setChecked(m_network->isExcluded());
}

// A folded form keeps its header height; the new scale counts once it is unfolded, because
// setFolded calls fitHeight.
void LDEditbaseForm::setZoom(double scale)
{
    m_zoom = scale;
    if (m_view)
        applyZoom();
    if (!m_viewHidden)
        fitHeight();
}

void LDEditbaseForm::applyZoom()
{
    QTransform t = m_view->transform();
    // Replaces the two scale factors and keeps the rest of the transform. The zoom is therefore
    // absolute: setting 1.5 twice stays at 1.5 and doesn't become 2.25.
    m_view->setTransform(QTransform(m_zoom, t.m12(), t.m13(), t.m21(), m_zoom, t.m23(), t.m31(), t.m32(), t.m33()));
}

void LDEditbaseForm::fitHeight()
{
    const LadderParams &p = LadderParams::current();
    // With 3 rows of 40 and a border of 5 the height is 20 + 120 + 10 = 150, and 225 at zoom 1.5.
    // The cast drops fractions.
    setFixedHeight(int((kHeaderHeight + ldScene()->rowCount * p.cellHeight + 2 * p.border) * m_zoom));
}

// Call this after the scene's row count changes. While folded nothing happens, as unfolding
// measures the rows afresh.
void LDEditbaseForm::showRows()
{
    if (!m_viewHidden)
        fitHeight();
}

void LDEditbaseForm::onFoldClicked()
{
    // The stored state is what gets flipped; setFolded then sets the button to match, so the two
    // can't drift apart.
    setFolded(!m_viewHidden);
}

void LDEditbaseForm::setFolded(bool folded)
{
    m_viewHidden = folded;
    if (m_view)
        m_view->setVisible(!folded);
    if (folded)
        setFixedHeight(kHeaderHeight);
    else
        fitHeight();
    if (m_foldButton)
        m_foldButton->setChecked(folded);
}

bool LDEditbaseForm::isFolded() const { return m_viewHidden; }

// Without a cursor cell, row and column both read 0, the same as for a cursor in the first cell.
int LDEditbaseForm::cursorRow() const { return ldScene()->cursorCell ? ldScene()->cursorCell->row : 0; }
int LDEditbaseForm::cursorColumn() const { return ldScene()->cursorCell ? ldScene()->cursorCell->col : 0; }
int LDEditbaseForm::rowCount() const { return ldScene()->rowCount; }

// The result is in unscaled scene units: row 2 with a cell height of 40 and a border of 5 gives 85
// at any zoom.
int LDEditbaseForm::rowOffset(int row)
{
    const LadderParams &p = LadderParams::current();
    return row * p.cellHeight + p.border;
}

PLC_Project *LDEditbaseForm::plcProject() const { return editor ? editor->plcProject() : nullptr; }

// The cell's own row and col say where it goes, so they must be set before the call. False also
// covers a null cell and a network that can't be edited.
bool LDEditbaseForm::insertCell(Element *cell)
{
    if (!cell || ldScene()->isReadOnly() || isEditingBlocked())
        return false;
    return ldScene()->placeElements({cell}, cell->row, cell->col);
}

// Copying changes nothing, so it skips the checks that deleting, cutting and pasting make.
void LDEditbaseForm::copySelection()
{
    ldScene()->oncopyItems();
}

void LDEditbaseForm::deleteSelection()
{
    if (!ldScene()->isReadOnly() && !isEditingBlocked())
        ldScene()->ondelitem();
}

void LDEditbaseForm::cutSelection()
{
    if (!ldScene()->isReadOnly() && !isEditingBlocked())
        ldScene()->oncutItems();
}

void LDEditbaseForm::paste()
{
    if (!ldScene()->isReadOnly() && !isEditingBlocked())
        ldScene()->pasteFromClipboard();
}

// The editor isn't told, since setChecked emits no clicked signal; only a click by the user
// reaches onBreakpointClicked.
void LDEditbaseForm::setBreakpointChecked(bool on)
{
    m_breakpointChecked = on;
    if (m_breakpointButton)
        m_breakpointButton->setChecked(on);
}

bool LDEditbaseForm::isBreakpointChecked() const { return m_breakpointChecked; }

void LDEditbaseForm::onBreakpointClicked()
{
    if (!editor) {
        setBreakpointChecked(false);
        return;
    }
    // The button has toggled itself by the time of the click. The member follows before the editor
    // is called, so isBreakpointChecked already gives the new answer there.
    m_breakpointChecked = m_breakpointButton->isChecked();
    editor->onNetworkBreakpointToggled(this);
}

void LDEditbaseForm::onAlignClicked()
{
    // The command gets the scene's whole cell grid, not just the selection, and goes through
    // pushCommand like the clearing of a network.
    if (!ldScene()->isReadOnly() && !isEditingBlocked())
        ldScene()->pushCommand(new doAilgn(ldScene()->cells()));
}

void LDEditbaseForm::applyHeaderStyle()
{
    if (!m_header)
        return;
    // The review colour wins over the step highlight. The highlight flag is kept all the same, and
    // an empty sheet removes whichever colour was set before.
    if (m_reviewReadOnly)
        m_header->setStyleSheet(QStringLiteral("background-color:%1;")
                                    .arg((m_reviewColor.isValid() ? m_reviewColor : QColor(204, 222, 208)).name()));
    else if (m_stepHighlight)
        m_header->setStyleSheet(QStringLiteral("background-color: #c8e6c9;"));
    else
        m_header->setStyleSheet(QString());
}

void LDEditbaseForm::setStepHighlight(bool on)
{
    m_stepHighlight = on;
    applyHeaderStyle();
}

void LDEditbaseForm::setReviewReadOnly(const QString &text, const QColor &colour)
{
    m_reviewReadOnly = true;
    m_reviewColor = colour;
    m_shown.lock = false;
    m_shown.align = false;
    m_shown.breakpoint = false;
    setLocked(true);
    // This has to follow setLocked, because showLock raises the same flag for a locked network.
    m_shown.unbuild = false;
    if (m_view)
        applyHeaderShown();
    showLabel(text);
    if (m_nameLabel)
        applyReviewLabel();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colour);
    setPalette(pal);
    // A child widget doesn't paint its palette's window colour unless it is told to fill its
    // background.
    setAutoFillBackground(true);
    applyHeaderStyle();
}

void LDEditbaseForm::applyReviewLabel()
{
    m_nameLabel->setStyleSheet(
        QStringLiteral("background-color:transparent; color:#000000; font-weight:bold; border:none;"));
    m_nameLabel->setToolTip(tr("Read-only network in AI change review"));
}

// This covers review and preview only. The scene keeps a read-only state of its own, so the
// editing methods ask both.
bool LDEditbaseForm::isEditingBlocked() const
{
    return m_reviewReadOnly || (editor && editor->isPreview());
}

// Writes the same three flags as setMonitorMode, so the later call of the two decides. The
// breakpoint button and format box are left alone.
void LDEditbaseForm::setEditButtonsHidden(bool hidden)
{
    m_shown.lock = !hidden;
    m_shown.align = !hidden;
    m_shown.unbuild = !hidden;
    if (m_view)
        applyHeaderShown();
}

// Swaps the editing buttons for the breakpoint button and the display format, and back again when
// monitoring ends.
void LDEditbaseForm::setMonitorMode(bool on)
{
    ldScene()->setMonitoring(on);
    m_shown.lock = !on;
    m_shown.align = !on;
    m_shown.unbuild = !on;
    m_shown.breakpoint = on;
    m_shown.format = on;
    // Once set, this stays set, so a form built after monitoring has ended still gets the monitor
    // look.
    m_monitorSeen = m_monitorSeen || on;
    if (m_view) {
        applyMonitorLook();
        applyHeaderShown();
    }
}

void LDEditbaseForm::applyHeaderShown()
{
    m_lockButton->setVisible(m_shown.lock);
    m_alignButton->setVisible(m_shown.align);
    m_unbuildButton->setVisible(m_shown.unbuild);
    m_breakpointButton->setVisible(m_shown.breakpoint);
    m_formatLabel->setVisible(m_shown.format);
    m_formatBox->setVisible(m_shown.format);
}

// Once monitored, the header keeps its colour and its display formats.
void LDEditbaseForm::applyMonitorLook()
{
    if (!m_monitorSeen)
        return;
    QPalette pal = m_header->palette();
    pal.setColor(QPalette::Window, QColor(0, 255, 255));
    m_header->setPalette(pal);
    // The list is filled once, so switching monitoring off and on keeps the chosen format. Each
    // entry's data is its index, which displayFormat returns: Hex gives 2.
    if (m_formatBox->count() == 0) {
        const char *formats[] = {"Dec", "uDec", "Hex", "Float", "eFloat", "Bin", "ASCII", "Time", "BCD"};
        for (int i = 0; i < 9; ++i)
            m_formatBox->addItem(QCoreApplication::translate("PLC_Var", formats[i]), i);
    }
}

// Appends to the list without clearing it, so one list can gather the cells of several networks. A
// hidden or folded form adds nothing.
void LDEditbaseForm::visibleMonitorCells(QList<Element *> &cells)
{
    if (isHidden() || m_viewHidden)
        return;
    QGraphicsView *view = this->view();
    // The viewport is mapped into scene coordinates, so scrolling and zoom are accounted for, and
    // cells that are only partly visible count too.
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    for (QGraphicsItem *item : ldScene()->items(shown)) {
        Element *cell = ldScene()->cellOf(item);
        if (!cell || !item->isVisible())
            continue;
        const int kind = cell->type;
        // The range test relies on the order of the type constants: whatever lies between LD_TYPE
        // and COIL_TYPE is taken as monitored.
        if ((kind >= LD_TYPE && kind <= COIL_TYPE) || kind == USERFB_TYPE)
            cells.append(cell);
    }
}

int LDEditbaseForm::displayFormat() const
{
    // An empty format box has no current data, which converts to 0, the same as Dec.
    return m_formatBox ? m_formatBox->currentData().toInt() : 0;
}

void LDEditbaseForm::copyNetwork() const
{
    auto *data = new QMimeData;
    data->setData(QLatin1String(kCloneFormat), cloneText());
    // The clipboard takes ownership of the data object.
    QApplication::clipboard()->setMimeData(data);
}

void LDEditbaseForm::onWidget3ContextMenuRequested(const QPoint &pos)
{
    if (!editor)
        return;
    // The network under the menu becomes the selected one first, keeping its cursor position, so
    // the selection matches what the entries act on.
    editor->selectNetworkCell(this, cursorRow(), cursorColumn(), false);
    const bool blocked = ldScene()->isReadOnly() || isEditingBlocked();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("blackmenu"));
    QAction *copy = menu.addAction(tr("Copy network"));
    QAction *replace = menu.addAction(tr("Replace network"));
    QAction *clear = menu.addAction(tr("Clear network"));
    menu.addSeparator();
    QAction *insert = menu.addAction(tr("Insert network"));
    insert->setShortcut(LDScene::insertNetworkKeys());
    QAction *append = menu.addAction(tr("Append network"));
    append->setShortcut(LDScene::appendNetworkKeys());
    QAction *remove = menu.addAction(tr("Delete network"));
    remove->setShortcut(LDScene::deleteNetworkKeys());
    menu.addSeparator();
    QAction *ai = menu.addAction(tr("Add to Current AI"));
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    replace->setEnabled(clip && clip->hasFormat(QLatin1String(kCloneFormat)));
    clear->setEnabled(!blocked && !ldScene()->elementList.isEmpty());
    insert->setEnabled(!blocked);
    append->setEnabled(!blocked);
    // The last remaining network can't be deleted: with two in the list the entry is enabled, with
    // one it is not.
    remove->setEnabled(!blocked && editor->networkList().size() >= 2);
    const QString reference = aiReferenceText();
    ai->setEnabled(!reference.isEmpty());
    // The editor gets the menu after the entries and their enabled states are set, and before it
    // is shown.
    editor->aboutToShowNetworkMenu(&menu);
    // This blocks until the menu closes. Dismissing it returns null, which matches none of the
    // branches below.
    QAction *chosen = menu.exec(headerBar()->mapToGlobal(pos));
    if (chosen == copy)
        copyNetwork();
    else if (chosen == replace)
        emit onReplaceNet(this);
    else if (chosen == clear)
        ldScene()->pushCommand(new delLDitems(ldScene()->elementList, ldScene()->cells()));
    else if (chosen == insert)
        ldScene()->insertnetwork();
    else if (chosen == append)
        ldScene()->appendnetwork();
    else if (chosen == remove)
        ldScene()->delnetwork();
    else if (chosen == ai && editor->projectMag() && editor->projectMag()->mainWindow)
        IdeCommands::insertAiPaths(editor->projectMag()->mainWindow, QStringList{reference});
}

// Returns null when there is no chat in view to drop on or no reference to carry. Otherwise the
// drag owns the data and shows a picture of the source widget.
QDrag *LDEditbaseForm::makeAiReferenceDrag(QWidget *source)
{
    QWidget *window = editor && editor->projectMag() ? editor->projectMag()->mainWindow : nullptr;
    const bool chatShown = window && IdeCommands::isAiChatVisible(window);
    const QString reference = aiReferenceText();
    if (!chatShown || reference.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(QStringLiteral("darg_ai_project_tree"), reference.toUtf8());
    auto *drag = new QDrag(source);
    drag->setMimeData(data);
    drag->setPixmap(source->grab());
    return drag;
}

bool LDEditbaseForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_nameLabel && watched != m_foldButton)
        return QWidget::eventFilter(watched, event);
    // The cast holds for mouse events only, so the pointer must not be read outside the mouse
    // cases below.
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            m_dragStartPos = mouse->pos();
            m_dragStarted = false;
        }
        break;
    case QEvent::MouseMove:
        // The distance counts both axes: with a start distance of 10, moving 6 right and 4 down
        // begins the drag, while 5 and 4 do not.
        if ((mouse->buttons() & Qt::LeftButton) && !m_dragStarted
            && (mouse->pos() - m_dragStartPos).manhattanLength() >= QApplication::startDragDistance()) {
            // One drag per press, whether or not the chat can take it.
            m_dragStarted = true;
            // exec returns only when the drag is over. The flag is already set by then, so further
            // moves in the same press can't start another.
            if (QDrag *drag = makeAiReferenceDrag(static_cast<QWidget *>(watched)))
                drag->exec(Qt::CopyAction);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        m_dragStarted = false;
        break;
    default:
        break;
    }
    // Press and release are passed on, so a plain click on the fold button still folds the
    // network.
    return QWidget::eventFilter(watched, event);
}

void LDEditbaseForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_view)
        settleShownForm();
}

// The widgets are made once the form is painted in sight: a network no one
// sees keeps none. The first paint of a shown list may come before its layout
// has placed the forms, so whether the form is in sight is asked after it.
void LDEditbaseForm::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_view || m_buildQueued)
        return;
    // Several paints may come before the queued call runs; the flag keeps them to one request.
    // Using the form as context drops the call if the form is destroyed first.
    m_buildQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_buildQueued = false;
            // When the form turns out not to be in sight nothing is built, and with the flag
            // cleared the next paint asks again.
            if (isInSight())
                buildForm();
        },
        Qt::QueuedConnection);
}

bool LDEditbaseForm::isInSight() const
{
    if (!isVisible())
        return false;
    QRect shown = rect();
    // Carries the form's rectangle up through its parents and clips it at each. A form 300 high at
    // y 1000 in a list scrolled by 200 lies at 800 to 1100, outside a viewport 600 high; scrolled
    // by 500 it starts at 500 and counts. The walk stops at the window, whose position is relative
    // to the screen.
    for (const QWidget *w = this; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        shown = shown.translated(w->pos()) & w->parentWidget()->rect();
        if (shown.isEmpty())
            return false;
    }
    return true;
}

// Needs the header and view to exist, so both callers run it only after they are made. The styles
// are set again on each showing, the scroll position only the first time.
void LDEditbaseForm::settleShownForm()
{
    if (m_firstShowPending) {
        m_firstShowPending = false;
        // The zero timer runs once control is back in the event loop, so the layout that follows
        // the showing can't undo the scroll to the top left.
        QTimer::singleShot(0, this, [this] {
            m_view->horizontalScrollBar()->setValue(0);
            m_view->verticalScrollBar()->setValue(0);
            m_view->centerOn(0, 0);
        });
    }
    const QString flat = QStringLiteral("QPushButton { border: none; background-color: transparent; }");
    for (QPushButton *b : {m_alignButton, m_lockButton, m_unbuildButton, m_foldButton})
        b->setStyleSheet(flat);
    m_noteButton->setStyleSheet(QStringLiteral(
        "QPushButton{ border: none; background-color: transparent;    text-align: left;    padding-left: 10px;}"));
    QPalette pal = m_noteButton->palette();
    pal.setColor(QPalette::ButtonText, Qt::darkGray);
    m_noteButton->setPalette(pal);
}

void LDEditbaseForm::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    refreshScene();
}

void LDEditbaseForm::refreshScene()
{
    if (m_view)
        ldScene()->update();
}

// Finds the form whose scene draws the cell by asking each network of the cell's program in turn.
// Networks without a form are passed over, and the result is null for a null cell, a cell outside
// a program or one drawn nowhere.
LDEditbaseForm *networkShowing(const Element *cell)
{
    const LadderProgram *program = cell ? cell->ladderProgram() : nullptr;
    if (!program)
        return nullptr;
    for (const LadderNetwork *network : program->networks()) {
        LDEditbaseForm *form = network->view() ? network->view()->networkWidget() : nullptr;
        if (form && form->ldScene()->drawingOf(cell))
            return form;
    }
    return nullptr;
}
