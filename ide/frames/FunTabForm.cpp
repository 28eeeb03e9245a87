/*
 * Builds a three-page palette and passes what is double-clicked there to the editor in the current
 * frame. forProject makes the palette on first request and keeps it in a table keyed by the
 * project, which also drives its deletion. syncToCurrentEditor finds the editor through the main
 * window the palette sits in, refreshes the block lists, then picks a page. The three double-click
 * slots all end in insertFromPalette, which looks the editor up afresh.
 */
#include "FunTabForm.h"

#include "FrameHost.h"
#include "FunForm.h"
#include "FunTree.h"
#include "IProgramEditor.h"
#include "ProgramEditorFrame.h"

#include <QHash>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace {
// The guarded pointers turn null when a palette is deleted by other means, such as its parent
// widget, so forProject can tell and make a new one.
QHash<QObject *, QPointer<FunTabForm>> &palettes()
{
    static QHash<QObject *, QPointer<FunTabForm>> all;
    return all;
}

// Null when the window has no host or its current frame is of another kind; callers must test for
// it.
ProgramEditorFrame *currentProgramFrame(const QWidget *palette)
{
    FrameHost *host = FrameHost::of(palette->window());
    return host ? qobject_cast<ProgramEditorFrame *>(host->currentFrame()) : nullptr;
}
} // namespace

FunTabForm::FunTabForm(QObject *project, QWidget *parent)
    : QTabWidget(parent)
    , projectMag(project)
{
    setObjectName(QStringLiteral("FunTabForm"));
    generalForm = new FunForm;
    fbForm = new FunForm;
    fcForm = new FunForm;
    connect(generalForm->funTree(), &QTreeWidget::itemDoubleClicked, this, &FunTabForm::gernaralTreeDoubleClicked);
    connect(fbForm->funTree(), &QTreeWidget::itemDoubleClicked, this, &FunTabForm::fbTreeDoubleClicked);
    connect(fcForm->funTree(), &QTreeWidget::itemDoubleClicked, this, &FunTabForm::fcTreeDoubleClicked);
    addTab(generalForm, tr("Gernaral"));
    addTab(fbForm, tr("FB"));
    addTab(fcForm, tr("FC"));
    setTabShape(QTabWidget::Triangular);
    setTabPosition(QTabWidget::East);
    const struct
    {
        FunForm *form;
        const char *icon;
        quint32 family;
    } pages[] = {{generalForm, ":/ambrel/images/fuc.png", InstructionFamily::Instruction},
                 {fbForm, ":/ambrel/images/ladder/block.svg", InstructionFamily::FunctionBlock},
                 {fcForm, ":/ambrel/images/ladder/block.svg", InstructionFamily::Function}};
    // Each page gets the whole list, itself included, before its first updatTree.
    const QList<FunForm *> linked{generalForm, fbForm, fcForm};
    for (int i = 0; i < 3; ++i) {
        pages[i].form->iconPath = QString::fromLatin1(pages[i].icon);
        pages[i].form->pageLabel = tabText(i);
        pages[i].form->setLinkedForms(linked);
        pages[i].form->entries = instructionList(pages[i].family);
        pages[i].form->updatTree();
    }
    // Matches the page set below: a first editor of kind 0 leaves the page alone, one of kind 1
    // switches to FB.
    lastEditorKind = 0;
    setCurrentIndex(0);
}

FunTabForm *FunTabForm::forProject(QObject *project)
{
    if (!project)
        return nullptr;
    QPointer<FunTabForm> &palette = palettes()[project];
    if (!palette) {
        palette = new FunTabForm(project);
        // The palette is the connection's context, so the connection ends with it and a remade
        // palette brings its own. take removes the table entry before the delete.
        QObject::connect(project, &QObject::destroyed, palette, [project] { delete palettes().take(project); });
    }
    return palette;
}

void FunTabForm::syncToCurrentEditor()
{
    ProgramEditorFrame *frame = currentProgramFrame(this);
    if (!frame || !frame->editor())
        return;
    // Done before the kind test, because the callable blocks can differ between two editors of the
    // same kind.
    showBlocksOf(frame->editor());
    const int kind = frame->editor()->isTextBased();
    if (kind == lastEditorKind)
        return;
    // Runs only on a change of kind, so a page the user chose stays while editors of one kind
    // follow each other.
    setCurrentIndex(kind == 1 ? 1 : 0);
    lastEditorKind = kind;
}

void FunTabForm::showBlocksOf(const IProgramEditor *editor)
{
    for (const auto &[form, type] : {std::make_pair(fbForm, 3), std::make_pair(fcForm, 4)}) {
        QList<PaletteBlock> blocks = editor->paletteBlocks(type);
        const auto same = [](const PaletteBlock &a, const PaletteBlock &b) {
            return a.group == b.group && a.name == b.name && a.comment == b.comment && a.path == b.path;
        };
        // The four-iterator form also compares lengths, so an added or removed block counts as a
        // change; an equal list spares the tree a rebuild.
        if (std::equal(blocks.begin(), blocks.end(), form->blocks.begin(), form->blocks.end(), same))
            continue;
        form->blocks = std::move(blocks);
        form->updatTree();
    }
    // A search shows the matches of every page: the first page lists the blocks' matches too.
    if (!generalForm->searchField()->text().trimmed().isEmpty())
        generalForm->updatTree();
}

void FunTabForm::insertFromPalette(QTreeWidgetItem *item)
{
    ProgramEditorFrame *frame = currentProgramFrame(this);
    auto *entry = item ? static_cast<InstructionDef *>(item->data(0, Qt::UserRole).value<void *>()) : nullptr;
    const QString blockPath = item ? item->data(0, FunTree::blockPathRole).toString() : QString();
    // An item with neither an entry pointer nor a block path, like a null item, inserts nothing.
    if (!frame || !frame->isVisible() || !frame->editor() || (!entry && blockPath.isEmpty())
        || frame->editor()->isReadOnly())
        return;
    if (entry)
        frame->editor()->insertPaletteEntry(entry);
    else
        frame->editor()->insertPaletteBlock(blockPath);
}

void FunTabForm::gernaralTreeDoubleClicked(QTreeWidgetItem *item, int) { insertFromPalette(item); }
void FunTabForm::fbTreeDoubleClicked(QTreeWidgetItem *item, int) { insertFromPalette(item); }
void FunTabForm::fcTreeDoubleClicked(QTreeWidgetItem *item, int) { insertFromPalette(item); }
