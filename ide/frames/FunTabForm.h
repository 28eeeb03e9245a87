#pragma once

#include <QTabWidget>

class FunForm;
class IProgramEditor;
class QTreeWidgetItem;

// The function palette of a project: instructions, system function blocks
// and system functions of the catalogue, one page each.
class FunTabForm : public QTabWidget
{
    Q_OBJECT
public:
    // The project manager owns the palette: it goes when the project goes.
    explicit FunTabForm(QObject *project, QWidget *parent = nullptr);

    // The palette of the project, made on first use.
    static FunTabForm *forProject(QObject *project);

    // The current frame is the one of the main window that docks the palette.
    // Shows the page that suits the current editor when its kind changed.
    void syncToCurrentEditor();
    void insertFromPalette(QTreeWidgetItem *item);
    // The FB and FC pages list the project's blocks that the editor may call.
    void showBlocksOf(const IProgramEditor *editor);

    FunForm *generalForm = nullptr;
    FunForm *fbForm = nullptr;
    FunForm *fcForm = nullptr;
    QObject *projectMag = nullptr;
    int lastEditorKind = 255;

public slots:
    void gernaralTreeDoubleClicked(QTreeWidgetItem *item, int column);
    void fbTreeDoubleClicked(QTreeWidgetItem *item, int column);
    void fcTreeDoubleClicked(QTreeWidgetItem *item, int column);
};
