#pragma once

#include <frames/AiFrameRecords.h>
#include <plcmodel/PLC_Var.h>
#include <st/widget/StEditForm.h>

#include <QString>

#include <list>
#include <memory>
#include <vector>

class PLC_Project;
class ProjectMag;
struct userFunInfo;

// What the assistant's build lint compiles of a POU: its whole source, the lines before its body, the block it
// is, the calls its text resolved into and the variables the compiler is handed.
struct StPouSource
{
    int mode = 0;
    QString text;
    int lineOffset = 0;
    ProjectMag *project = nullptr;
    QString blockPath;
    std::list<std::shared_ptr<userFunInfo>> calls;
    std::vector<PLC_VAR_PTR> variables;
};

// The POU's syntax checked, then compiled against the PLC; lines count in the whole text.
StCompileDiagnostics pouCompileDiagnostics(const StPouSource &source, PLC_Project *plc);
// The diagnostics as the frame hands them to the assistant.
ProgramCompileDiagnostics programDiagnostics(const StCompileDiagnostics &compiled);
