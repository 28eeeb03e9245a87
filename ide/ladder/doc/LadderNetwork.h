#pragma once

#include <ladder/doc/LDSceneOwner.h>
#include <ladder/doc/NetworkCells.h>
#include <ladder/doc/NetworkPresenter.h>
#include <ladder/doc/OwnedCellsHost.h>

#include <QObject>
#include <QString>

class LadderNetworkView;
class LadderProgram;
class NetworkFragment;
class QDomDocument;
class QDomElement;
class QDomNode;
class QUndoStack;

// One network of a ladder program without a widget: its cells (the
// network's document, with its rows, lock and build switch), the label that
// follows its position and its note. It answers the questions of the scene
// that shows it from its program, tells its presenter, when something shows
// it, what changed, and asks its view, when it has one, what only a shown
// network knows.
class LadderNetwork : public QObject, public LDSceneOwner
{
    Q_OBJECT
public:
    // A network of the program (its child), or of none.
    explicit LadderNetwork(LadderProgram *program);
    ~LadderNetwork() override;

    LadderProgram *program() const { return m_program; }
    NetworkCells &cells() { return m_cells; }
    const NetworkCells &cells() const { return m_cells; }
    // What shows the cells; null while nothing does.
    NetworkPresenter *presenter() const { return m_presenter; }
    void setPresenter(NetworkPresenter *presenter) { m_presenter = presenter; }
    // The program's undo stack, on which the network's edits go; its presenter takes it from here.
    QUndoStack *undoStack() const { return m_undoStack; }
    void setUndoStack(QUndoStack *stack);
    LadderNetworkView *view() const { return m_view; }
    void setView(LadderNetworkView *view) { m_view = view; }

    QString label() const;
    void setLabel(const QString &text);
    QString note() const { return m_note; }
    void setNote(const QString &text);
    bool isLocked() const;
    void setLocked(bool on);
    bool isExcluded() const;
    void setExcluded(bool on);
    // Locked, or monitored where it is shown: no edit reaches its cells.
    bool isReadOnly() const;
    // Built with its program: not excluded and holding cells.
    bool countsAsBuilt() const;

    // Takes the cells of an imported block in place of its own; the load leaves no undo step.
    void loadFragment(NetworkFragment *fragment);
    // The rungs of IL lines in place of every cell, wiring built; the rebuild leaves no undo step. False,
    // with the reason, when the network is read-only, has no program or the lines give no cell; a wiring
    // left incomplete is told in `message` on success.
    bool rebuildFromIl(const QStringList &lines, QString *message);

    bool hasRungErrors();
    // The network's IL; empty and `failed` set when its cells or its jump label do not compile.
    QString compile(PLC *plc, int mode, bool *failed);
    // "P<n>" when a CJ of the program jumps here; the P pointer the PLC gives the label.
    QString pointerLabelLine(PLC *plc, bool *failed);
    // The network's bare LD AI JSON object; empty without a PLC or on failure.
    QString aiText(PLC *plc, bool *failed);

    void write(QDomDocument &document, QDomNode &parent, bool skipExcluded) const;
    // False, with the reason, when the network's cells could not be read.
    bool read(const QDomElement &network, QString *error = nullptr);
    // The clipboard form of the network ("LDEIDT_CLONE").
    QByteArray cloneText() const;

    // LDSceneOwner
    QString networkLabel() const override { return label(); }
    QString framePath() const override;
    PLC *plc() const override;
    QString plcName() const override;
    int programType() const override;
    std::vector<PLC_VAR_PTR> pouVars() const override;
    QList<BlockCall> fbInstances() const override;
    int displayFormat() const override;
    bool labelsShown() const override;
    bool isReviewCopy() const override;
    void updateHeight(int rows) override;
    void setCurrentCell(int row, int col, bool select) override;
    LDEditbaseForm *networkWidget() const override;
    ldeditsForm *editorForm() const override;
    LadderProgram *ladderProgram() const override { return m_program; }
    const ProjectLookup *projectLookup() const override;
    LadderNetwork *ladderNetwork() override { return this; }

private:
    // What a read or a load did: the cells' operands that went out let go of the PLC's variables, those
    // that came in take theirs, and its presenter shows it.
    void showLoaded(const LoadedCells &loaded);

    LadderProgram *m_program;
    // What the cells ask while nothing shows them; it outlives them.
    OwnedCellsHost m_ownHost{this};
    NetworkCells m_cells;
    QUndoStack *m_undoStack;
    NetworkPresenter *m_presenter = nullptr;
    LadderNetworkView *m_view = nullptr;
    QString m_label;
    QString m_note;
};
