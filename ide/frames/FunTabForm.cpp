#include "FunTabForm.h"

#include "FrameHost.h"
#include "FunForm.h"
#include "FunTree.h"
#include "IProgramEditor.h"
#include "ProgramEditorFrame.h"

#include <QHash>
#include <QPointer>

namespace {
QHash<QObject *, QPointer<FunTabForm>> &palettes()
{
    static QHash<QObject *, QPointer<FunTabForm>> all;
    return all;
}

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
                 {fbForm, ":/ambrel/images/FB.png", InstructionFamily::FunctionBlock},
                 {fcForm, ":/ambrel/images/FB.png", InstructionFamily::Function}};
    const QList<FunForm *> linked{generalForm, fbForm, fcForm};
    for (int i = 0; i < 3; ++i) {
        pages[i].form->iconPath = QString::fromLatin1(pages[i].icon);
        pages[i].form->pageLabel = tabText(i);
        pages[i].form->setLinkedForms(linked);
        pages[i].form->entries = instructionList(pages[i].family);
        pages[i].form->updatTree();
    }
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
        QObject::connect(project, &QObject::destroyed, palette, [project] { delete palettes().take(project); });
    }
    return palette;
}

void FunTabForm::syncToCurrentEditor()
{
    ProgramEditorFrame *frame = currentProgramFrame(this);
    if (!frame || !frame->editor())
        return;
    const int kind = frame->editor()->isTextBased();
    if (kind == lastEditorKind)
        return;
    setCurrentIndex(kind == 1 ? 1 : 0);
    lastEditorKind = kind;
}

void FunTabForm::insertFromPalette(QTreeWidgetItem *item)
{
    ProgramEditorFrame *frame = currentProgramFrame(this);
    auto *entry = item ? static_cast<InstructionDef *>(item->data(0, Qt::UserRole).value<void *>()) : nullptr;
    if (!frame || !frame->isVisible() || !frame->editor() || !entry || frame->editor()->isReadOnly())
        return;
    frame->editor()->insertPaletteEntry(entry);
}

void FunTabForm::gernaralTreeDoubleClicked(QTreeWidgetItem *item, int) { insertFromPalette(item); }
void FunTabForm::fbTreeDoubleClicked(QTreeWidgetItem *item, int) { insertFromPalette(item); }
void FunTabForm::fcTreeDoubleClicked(QTreeWidgetItem *item, int) { insertFromPalette(item); }
