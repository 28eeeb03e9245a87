#pragma once

#include <plcmodel/PLC_Var.h>

#include <QString>
#include <QStringList>

#include <list>
#include <memory>
#include <vector>

class FBVarEditForm;
class ProjectMag;
class StEditForm;
class StTextDocument;
struct userFunInfo;

// What the ST forms and the variable panel ask of the editor that owns them.
class StFormHost
{
public:
    virtual ~StFormHost() = default;
    virtual bool hostIsTextBased() const = 0;
    virtual QString pouName() const = 0;
    // Full path of the block, its name included.
    virtual QString blockPath() const = 0;
    virtual ProjectMag *hostProjectMag() const = 0;
    // Program type of the host frame: 1 program, 3 function block, 4 function; 0 without frame.
    virtual int hostProgramType() const = 0;
    virtual QString declarationText() const = 0;
    virtual std::vector<PLC_VAR_PTR> hostPanelVariables() const = 0;
    // The variables the host frame hands the compiler.
    virtual std::vector<PLC_VAR_PTR> frameVariables() const = 0;
    virtual FBVarEditForm *varEditForm() const = 0;
    virtual StEditForm *bodyForm() const = 0;
    virtual std::list<std::shared_ptr<userFunInfo>> callInfos() const = 0;
    virtual int returnType() const = 0;
    virtual void setReturnType(int kind) = 0;
    virtual void setHostProgramLines(const QStringList &lines) = 0;
    // The block's text document, holding what the forms show now; null for a host without ST text.
    virtual StTextDocument *textDocument() const { return nullptr; }
};
