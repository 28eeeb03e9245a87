#pragma once

#include <ladder/cells/ElementHost.h>
#include <ladder/doc/NetworkCells.h>

class CallBoxCell;
class LDSceneOwner;

// What a network's cells ask, answered from the network that owns them: its program, block, PLC and label,
// and the build messages of the cells and of the network's checks. A network answers through one while no
// scene shows its cells; a scene answers as one, beside its drawing.
class OwnedCellsHost : public ElementHost, public NetworkCellsHost
{
public:
    explicit OwnedCellsHost(LDSceneOwner *owner = nullptr) : ownerForm(owner) {}

    // ElementHost
    LadderProgram *ladderProgram() const override;
    const LDSceneOwner *sceneOwner() const override { return ownerForm; }
    const ProjectLookup *projectLookup() const override;
    QString programPath() const override;
    QString networkLabel() const override;
    std::vector<PLC_VAR_PTR> pouVars() const override;
    QList<BlockCall> fbInstances() const override;
    int displayFormat() const override;
    bool isLabelDisplayOff() const override;
    // Adds the PLC name and the frame path and posts the build message; dropped without an owner.
    void postDiagnostic(const ElementDiagnostic &diagnostic) override;

    // NetworkCellsHost: the setting's columns as the editor's settings last passed them on; a check's stop
    // marks nothing; its diagnostics go to the build messages; a call box takes the cells the installed
    // measure gives it (its own size while none is installed).
    int columnSetting() const override;
    void markCell(int /*col*/, int /*row*/) override {}
    void reportDiagnostic(int code, const QString &message, int row, int col, const Element *element) override;
    QSize callBoxCells(const CallBoxCell &box) const override;
    // The operands of the cells bind to the owner's PLC.
    PLC *operandPlc() const override;

    // The owner's PLC name; "global" without an owner.
    QString plcName() const;

    // The network the cells belong to; null for cells of none.
    LDSceneOwner *ownerForm = nullptr;
};

// How the editor's drawing sizes a call box over its pins and title (its font sets the width); the editor's
// drawing settings install it when they read the settings.
using CallBoxMeasure = QSize (*)(const CallBoxCell &box);
void setCallBoxMeasure(CallBoxMeasure measure);

// The severity word, network, 1-based row and column, the cell kind and the message of one ladder diagnostic.
QString formatLdDiagnostic(int code, const QString &network, int row, int column, const QString &typeName,
                           const QString &message, const QString &severity);
