#pragma once

#include <plcmodel/PLC_Var.h>

#include <QLineEdit>

#include <vector>

class PLC_Project;
class ProjectMag;

// The instruction line of the instruction input dialog. Return and Enter
// accept the dialog that holds it, as accepted by the keyboard.
class CmdLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CmdLineEdit(QWidget *parent = nullptr);

    void setLocalVariables(const std::vector<PLC_VAR_PTR> &vars);
    void setPlc(PLC_Project *plc) { m_plc = plc; }
    void setProject(ProjectMag *project) { m_projectManager = project; }

    const std::vector<PLC_VAR_PTR> &localVariables() const { return m_localVariables; }
    PLC_Project *plc() const { return m_plc; }
    ProjectMag *projectManager() const { return m_projectManager; }

    void acceptParentDialog();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::vector<PLC_VAR_PTR> m_localVariables;
    PLC_Project *m_plc = nullptr;
    ProjectMag *m_projectManager = nullptr;
};
