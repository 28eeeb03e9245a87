#pragma once

#include "LadderNetwork.h"
#include "LadderNetworkView.h"

#include <QColor>
#include <QGraphicsView>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QWidget>

class Element;
class LDScene;
class PLC;
class PLC_Project;
class QComboBox;
class QDrag;
class QDomDocument;
class QDomElement;
class QDomNode;
class QLabel;
class QPushButton;
class ldeditsForm;

// The view of one network's scene; it accepts drops.
class IdeGraphicView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit IdeGraphicView(QWidget *parent = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The scene when it takes edits; null while locked, monitored or previewed.
    LDScene *editableScene() const;
};

// The view of one network of a ladder program: a header bar (fold, label,
// note, breakpoint, display format, alignment, lock, exclude from build)
// above the view of the network's grid scene. The network belongs to the
// program; the form makes the scene that shows it and deletes it when it
// goes, and goes when its network goes. Until the
// form is first painted in sight or its header or view is asked for, it is an
// empty widget of the network's height that keeps what the header would show:
// a program of thousands of networks makes widgets only for those the user sees.
class LDEditbaseForm : public QWidget, public LadderNetworkView
{
    Q_OBJECT
public:
    // Shows `network`, or a new network of the editor's program. A view
    // deleted with a network that is in no list and held by no undo step
    // takes that network along.
    explicit LDEditbaseForm(ldeditsForm *editor, LadderNetwork *network = nullptr);
    ~LDEditbaseForm() override;

    LadderNetwork *network() const { return m_network; }
    LDScene *ldScene() const;
    ldeditsForm *programEditor() const { return editor; }

    QString networkLabel() const { return m_network->label(); }
    // "<block path>#<label>", how the AI chat refers to this network; empty when either is missing.
    QString aiReferenceText() const;
    void setNetworkLabel(const QString &text) { m_network->setLabel(text); }
    QString note() const { return m_network->note(); }
    void setNote(const QString &text) { m_network->setNote(text); }
    QString noteButtonText() const;

    void setLocked(bool value) { m_network->setLocked(value); }
    bool isLocked() const { return m_network->isLocked(); }
    bool isExcluded() const { return m_network->isExcluded(); }
    void setExcluded(bool value) { m_network->setExcluded(value); }

    double zoom() const { return m_zoom; }
    void setZoom(double scale);
    void fitHeight();
    void setFolded(bool folded);
    void setExpanded(bool expanded) { setFolded(!expanded); }
    bool isFolded() const;

    int cursorRow() const;
    int cursorColumn() const;
    int rowCount() const;
    static int rowOffset(int row);

    PLC_Project *plcProject() const;
    std::vector<PLC_VAR_PTR> pouVariables() const { return m_network->pouVars(); }
    PLC *plc() const { return m_network->plc(); }
    QString plcName() const { return m_network->plcName(); }

    // One cell through the scene's placement, as one undoable step.
    bool insertCell(Element *cell);
    void copySelection();
    void cutSelection();
    void deleteSelection();
    void paste();

    bool hasRungErrors() { return m_network->hasRungErrors(); }
    QString compileNetwork(PLC *plc, int mode, bool *failed) { return m_network->compile(plc, mode, failed); }
    QString pointerLabelLine(PLC *plc, bool *failed) { return m_network->pointerLabelLine(plc, failed); }
    QString networkAiText(PLC *plc, bool *failed) { return m_network->aiText(plc, failed); }

    void setBreakpointChecked(bool on);
    bool isBreakpointChecked() const;
    void setStepHighlight(bool on);
    void setReviewReadOnly(const QString &text, const QColor &colour);
    bool isReviewReadOnly() const { return m_reviewReadOnly; }
    void setEditButtonsHidden(bool hidden);
    void setMonitorMode(bool on);
    // Appends the monitored kinds of cell (contacts, compare and instruction
    // boxes, coils, call boxes) that show in the network's view.
    void visibleMonitorCells(QList<Element *> &cells);

    void saveXml(QDomDocument &document, QDomNode &parent, bool skipExcluded) const
    {
        m_network->write(document, parent, skipExcluded);
    }
    // False, with the reason, when the network's cells could not be read.
    bool loadXml(const QDomElement &network, QString *error = nullptr) { return m_network->read(network, error); }
    QByteArray cloneText() const { return m_network->cloneText(); }
    void copyNetwork() const;

    // Repaints the scene where the form's view shows it: without its widgets
    // the form shows nothing to repaint.
    void refreshScene();
    // Both make the form's widgets when it has none yet.
    QGraphicsView *view();
    QWidget *headerBar();
    QString framePath() const { return m_network->framePath(); }
    void setCurrentCell(int row, int col, bool select) { m_network->setCurrentCell(row, col, select); }

    // LadderNetworkView
    int displayFormat() const override;
    bool isEditingBlocked() const override;
    LDEditbaseForm *networkWidget() const override { return const_cast<LDEditbaseForm *>(this); }
    ldeditsForm *editorForm() const override { return editor; }
    void showLabel(const QString &text) override;
    void showNote() override;
    void showLock() override;
    void showExcluded() override;
    void showRows() override;

signals:
    void onReplaceNet(LDEditbaseForm *network);

public slots:
    void onWidget3ContextMenuRequested(const QPoint &pos);

    // The drag of this network's reference from the label or the fold button,
    // or null while the main window shows no AI chat or the reference is empty.
    QDrag *makeAiReferenceDrag(QWidget *source);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Which of the header's optional widgets show.
    struct HeaderShown
    {
        bool lock = true;
        bool align = true;
        bool unbuild = true;
        bool breakpoint = false;
        bool format = false;
    };

    // Makes the header and the view once and gives them the form's state.
    void buildForm();
    void buildHeader();
    void connectHeader();
    // Whether some of the form lies inside all its parents, as the window shows them.
    bool isInSight() const;
    // What a shown form's widgets take each time it shows.
    void settleShownForm();
    QString noteCaption() const;
    void applyNote();
    void applyLock();
    void applyHeaderShown();
    void applyMonitorLook();
    void applyZoom();
    void applyHeaderStyle();
    void applyReviewLabel();
    void onFoldClicked();
    void onNoteClicked();
    void onBreakpointClicked();
    void onAlignClicked();
    // A change the undo stack does not hold: the program is modified all the same.
    void markChangedByUser();

    LadderNetwork *m_network = nullptr;
    // An LDScene; null once its network went first and took it along.
    QPointer<QObject> m_scene;
    ldeditsForm *editor = nullptr;
    double m_zoom = 1.0;
    bool m_reviewReadOnly = false;
    QColor m_reviewColor;
    bool m_stepHighlight = false;
    bool m_firstShowPending = true;
    bool m_buildQueued = false;
    QString m_labelText;
    HeaderShown m_shown;
    bool m_breakpointChecked = false;
    bool m_monitorSeen = false;
    // The view is hidden while the network is folded.
    bool m_viewHidden = false;
    QPoint m_dragStartPos;
    bool m_dragStarted = false;

    QWidget *m_header = nullptr;
    QPushButton *m_foldButton = nullptr;
    QLabel *m_nameLabel = nullptr;
    QPushButton *m_noteButton = nullptr;
    QPushButton *m_breakpointButton = nullptr;
    QLabel *m_formatLabel = nullptr;
    QComboBox *m_formatBox = nullptr;
    QPushButton *m_alignButton = nullptr;
    QPushButton *m_lockButton = nullptr;
    QPushButton *m_unbuildButton = nullptr;
    IdeGraphicView *m_view = nullptr;
};

// The network widget of the cell's program whose scene shows the cell; null while no shown network does.
LDEditbaseForm *networkShowing(const Element *cell);
