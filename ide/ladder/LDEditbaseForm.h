#pragma once

#include "LDSceneOwner.h"

#include <QColor>
#include <QGraphicsView>
#include <QPoint>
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
class NetworkFragment;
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

// One network of a ladder program: a header bar (fold, label, note,
// breakpoint, display format, alignment, lock, exclude from build) above the
// view of the network's grid scene. It owns the scene and compiles its own
// network for the program editor.
class LDEditbaseForm : public QWidget, public LDSceneOwner
{
    Q_OBJECT
public:
    explicit LDEditbaseForm(ldeditsForm *editor);
    ~LDEditbaseForm() override;

    LDScene *ldScene() const { return scene; }
    ldeditsForm *programEditor() const { return editor; }

    QString networkLabel() const override;
    // "<block path>#<label>", how the AI chat refers to this network; empty when either is missing.
    QString aiReferenceText() const;
    void setNetworkLabel(const QString &text);
    QString note() const { return m_note; }
    void setNote(const QString &text);
    QString noteButtonText() const;

    void setLocked(bool value);
    bool isLocked() const;
    bool isExcluded() const;
    void setExcluded(bool value);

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
    std::vector<PLC_VAR_PTR> pouVariables() const;

    // One cell through the scene's placement, as one undoable step.
    bool insertCell(Element *cell);
    // Takes the cells of an imported block; the load leaves no undo step.
    void loadFragment(NetworkFragment *fragment);
    void copySelection();
    void cutSelection();
    void deleteSelection();
    void paste();

    bool hasRungErrors();
    QString compileNetwork(PLC *plc, int mode, bool *failed);
    QString pointerLabelLine(PLC *plc, bool *failed);
    // The network's bare LD AI JSON object; empty without a PLC or on failure.
    QString networkAiText(PLC *plc, bool *failed);

    void setBreakpointChecked(bool on);
    bool isBreakpointChecked() const;
    void setStepHighlight(bool on);
    void setReviewReadOnly(const QString &text, const QColor &colour);
    bool isReviewReadOnly() const { return m_reviewReadOnly; }
    bool isEditingBlocked() const;
    void setEditButtonsHidden(bool hidden);
    void setMonitorMode(bool on);
    // Appends the monitored kinds of cell (contacts, compare and instruction
    // boxes, coils, call boxes) that show in the network's view.
    void visibleMonitorCells(QList<Element *> &cells) const;
    int displayFormat() const override;

    void saveXml(QDomDocument &document, QDomNode &parent, bool skipExcluded) const;
    // False, with the reason, when the network's cells could not be read.
    bool loadXml(const QDomElement &network, bool withoutUndo, QString *error = nullptr);
    // The clipboard form of the network ("LDEIDT_CLONE").
    QByteArray cloneText() const;
    void copyNetwork() const;

    QGraphicsView *view() const;
    QWidget *headerBar() const;

    // LDSceneOwner
    QString framePath() const override;
    PLC *plc() const override;
    QString plcName() const override;
    int programType() const override;
    std::vector<PLC_VAR_PTR> pouVars() const override { return pouVariables(); }
    QList<BlockCall> fbInstances() const override;
    bool labelsShown() const override;
    bool isReviewCopy() const override { return isEditingBlocked(); }
    void updateHeight(int rows) override;
    void setCurrentCell(int row, int col, bool select) override;
    LDEditbaseForm *networkWidget() const override { return const_cast<LDEditbaseForm *>(this); }
    ldeditsForm *editorForm() const override { return editor; }

signals:
    void onReplaceNet(LDEditbaseForm *network);

public slots:
    void onWidget3ContextMenuRequested(const QPoint &pos);

    // The drag of this network's reference from the label or the fold button,
    // or null while the main window shows no AI chat or the reference is empty.
    QDrag *makeAiReferenceDrag(QWidget *source);

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void applyHeaderStyle();
    void onFoldClicked();
    void onNoteClicked();
    void onBreakpointClicked();
    void onAlignClicked();

    LDScene *scene = nullptr;
    ldeditsForm *editor = nullptr;
    QString m_note;
    QString m_label;
    double m_zoom = 1.0;
    bool m_reviewReadOnly = false;
    QColor m_reviewColor;
    bool m_stepHighlight = false;
    bool m_firstShowPending = true;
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
