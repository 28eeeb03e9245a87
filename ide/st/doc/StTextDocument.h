#pragma once

#include "StBuildPath.h"

#include <frames/ProgramDocument.h>
#include <plcmodel/PLC_Var.h>

#include <QObject>
#include <QString>

#include <functional>
#include <list>
#include <memory>
#include <vector>

class ProjectLookup;
class StTextServices;
struct userFunInfo;

// What an import into an ST document did: whether its text changed, and which parts beside the body.
struct StTextImport
{
    bool changed = false;
    bool declarationsSet = false;
    bool returnTypeSet = false;
    // The parser's reasons when the text could not be read; the document is unchanged then.
    QString refusal;
};

// The text of one ST block (PROGRAM, FUNCTION_BLOCK or FUNCTION): its declarations and body,
// written together as the POU's source, compiled to the block's IL and changed by an import
// (a file read, the assistant's write) without a window. The ST editor shows one and keeps
// it current with its forms; outside an editor it is read from the block's file.
class StTextDocument : public QObject, public ProgramDocument
{
    Q_OBJECT
public:
    // programType: 1 main program, 3 function block, 4 function.
    explicit StTextDocument(int programType, QObject *parent = nullptr);

    // The block: its PLC's name where no build names one ("Global" for a global block), path and name.
    void setBlock(const QString &plcName, const QString &path, const QString &name);
    int programType() const { return m_programType; }
    QString blockPath() const { return m_path; }
    QString name() const { return m_name; }
    // The kind of a function's return value; 0xffff for none.
    int returnType() const { return m_returnType; }
    void setReturnType(int kind) { m_returnType = kind; }
    // The editor's parser; without it there is no syntax check before the compile nor repair of an import.
    void setServices(const StTextServices *services) { m_services = services; }
    // The project's blocks and types the compile resolves names in.
    void setLookup(ProjectLookup *lookup) { m_lookup = lookup; }

    // A main program has no declarations of its own: its variables are the PLC's.
    QString declarations() const { return m_declarations; }
    QString body() const { return m_body; }
    void setText(const QString &declarations, const QString &body);
    // Header, declarations, body and end line, as the block is compiled and saved.
    QString fullSourceText() const;
    // The lines before the body in the text fullSourceText() gave last.
    int lineOffset() const { return m_lineOffset; }

    // A whole POU text (or a body alone) taken into declarations and body, repaired first.
    StTextImport importText(const QString &text);
    // The block's program file imported as its editor opens it; false, with the reason, when it cannot be read.
    bool readFile(const QString &path, QString *error);
    // The assistant's write to a document no editor shows: the text imported, its declarations read.
    StTextImport applyWrite(const QString &text);

    // What the compile gives the generator: the block's variables and its call records, and the reasons
    // its declarations were refused. The editor gives those of its panel; readDeclarations() reads them
    // from the text.
    const std::vector<PLC_VAR_PTR> &variables() const { return m_variables; }
    // Asked once by each compile that reaches the generator, in place of the variables read here.
    using VariableSource = std::function<std::vector<PLC_VAR_PTR>()>;
    void setVariableSource(VariableSource source) { m_variableSource = std::move(source); }
    void setCallInfos(const std::list<std::shared_ptr<userFunInfo>> &calls) { m_callInfos = calls; }
    void setDeclarationRefusal(const QString &refusal) { m_declarationRefusal = refusal; }
    void readDeclarations();
    // The variables as read here, without an editor: a program's are the PLC's own; a function's end with its
    // RETURN variable.
    std::vector<PLC_VAR_PTR> readVariables(PLC *plc) const;

    // Run first by every compile (after the PLC's temporaries are reset) with its mode; a text it
    // returns refuses the compile with that reason.
    using Preparation = std::function<QString(int mode)>;
    void setPreparation(Preparation prepare) { m_prepare = std::move(prepare); }

    // ProgramDocument
    QString compile(const ProgramBuildTarget &target, bool *error) override;
    void queueParse(STParseAhead &ahead) override;
    // The code address of every source line after the last compile that reached the build path.
    const StLineMap &lineAddresses() const { return m_lineAddresses; }
    // The code address of each FOR line where a step to the loop's next pass halts.
    const std::map<int, int> &passAddresses() const { return m_passAddresses; }

signals:
    void lineAddressesChanged();
    // A passing note for the status bar.
    void statusMessage(const QString &text);

private:
    QString headerLine() const;
    QString betweenText() const;
    QString endLine() const;
    QString compileSource(PLC *plc, STParseAhead *ahead, bool *failed);
    StTextImport importProgram(const QString &source);
    StTextImport importProgramBody(const QString &source);
    StTextImport importFunctionBlock(const QString &source);
    StTextImport importFunction(const QString &source);
    StTextImport takeSplit(const QString &declarations, const QString &body);

    int m_programType;
    QString m_plcName = QStringLiteral("Global");
    QString m_path;
    QString m_name;
    int m_returnType = 0xffff;
    const StTextServices *m_services = nullptr;
    ProjectLookup *m_lookup = nullptr;
    QString m_declarations;
    QString m_body;
    mutable int m_lineOffset = 0;
    std::vector<PLC_VAR_PTR> m_variables;
    VariableSource m_variableSource;
    std::list<std::shared_ptr<userFunInfo>> m_callInfos;
    QString m_declarationRefusal;
    Preparation m_prepare;
    StLineMap m_ilLines;
    StLineMap m_ilPassLines;
    StLineMap m_lineAddresses;
    std::map<int, int> m_passAddresses;
};

// The text of an ST block's program file (UTF-8 as written); false when it cannot be opened.
bool readPouFile(const QString &path, QString *text);
// The text of an ST block's program file read earlier, decoded as readPouFile decodes the file.
QString pouFileText(const QByteArray &bytes);
// The bytes of an ST block's program file for its source, as its editor saves it.
QByteArray pouFileBytes(const QString &source);

// An ST block of a project folder read without an editor.
struct StBlockSource
{
    QString programFile;  // the block's .st file
    int programType = 3;
    QString plcName = QStringLiteral("Global");
    QString blockPath;    // its full path, its name last
    ProjectLookup *lookup = nullptr;
    const StTextServices *services = nullptr;
};

// The block's document read from its file, its declarations read: ready to build and to take the
// assistant's write. Null, with the reason, when the file cannot be read.
std::unique_ptr<StTextDocument> openStBlock(const StBlockSource &source, QString *error);
