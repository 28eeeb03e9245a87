#pragma once

#include <project/tests/ProjectFixture.h>

#include <PrintQt.h>

#include <QJsonObject>

class PLC_Project;
class ProgramEditorFrame;

// A project with one PLC over the installed catalogue, the real ladder, ST
// and user variable frames and the ladder AI bridge; blocks are reached by
// tool path as the agent's tools reach them.
class ProgramBlockFixture : public ProjectFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    ProgramEditorFrame *stBlock(const QString &name, const QString &source);
    ProgramEditorFrame *frameAt(const QString &path) const;
    QJsonObject write(const QString &path, const QString &content) const;
    QJsonObject read(const QString &path, int start, int end) const;
    QJsonObject patch(const QString &path, const QJsonObject &args) const;
    QJsonObject lint(const QString &path, bool build) const;
    // The instance calc1 of the block Calc declared in Main and called in the network.
    bool callCalcFromMain(const QString &network, const QString &call) const;
    // "Start simulation" on the PLC: empty when it runs, else what the build and the dialogs said.
    QString startSimulation() const;

    PLC_Project *plc = nullptr;
};
