#pragma once

#include <agent/ldbridge/LdAiBuildContext.h>
#include <project/tests/ProjectFixture.h>

#include <QJsonArray>
#include <QStringList>

class PLC_Project;
class Var_formForm;
class ldeditsForm;

// A project with one PLC over the installed device list and catalogue, its
// real User variable frame and its main program in the ladder editor.
class BridgeFixture : public ProjectFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The rows {name, type, at} become the whole tab.
    void declare(const QString &tab, const QList<QStringList> &rows);
    static ldeditsForm *ladderOf(ProgramEditorFrame *frame);
    LdAiBuildContext contextFor(ldeditsForm *editor);
    // The IL of one network of the logic text, written as a Hybrid IR branch
    // with these elements {"var", "type"}; the messages go to problems.
    QStringList ilOf(const QString &logic, ldeditsForm *editor, QStringList *problems,
                     const QJsonArray &elements = QJsonArray());
    // Names and addresses of a tab's rows, "name=address".
    QStringList rowsOf(const QString &tab) const;

    PLC_Project *plc = nullptr;
    Var_formForm *userFrame = nullptr;
    ldeditsForm *main = nullptr;
    QStringList semanticErrors;
};
