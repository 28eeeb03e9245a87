// The generated parser first: Qt's keyword macros would break its declarations.
#include "ILCodeGenerator.h"
#include "STErrorListener.h"
#include <st/grammar/STParseSession.h>

#include "VarDeclarationParser.h"

#include <QCoreApplication>

#include <exception>

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

PLC_VAR_PTR unparsedDeclarationsMark()
{
    // The empty name, the missing type and the kind Input together form the mark;
    // isUnparsedDeclarationsMark tests the same three, so the two must change together.
    return std::make_shared<PLC_Var>(QString(), qint32(PLC_VarKind::Input));
}

bool isUnparsedDeclarationsMark(const PLC_VAR_PTR &variable)
{
    return variable && variable->name().isEmpty() && !variable->dataType().isValid()
           && variable->kind() == PLC_VarKind::Input;
}

bool parseVarDeclarationText(ProjectLookup *project, const QString &text, const QString &sourceName,
                             std::vector<PLC_VAR_PTR> &variables, std::vector<ExtraVarEntry> &extra,
                             QString *error, int programType, std::vector<PLC_VAR_PTR> *readBeforeRefusal)
{
    variables.clear();
    extra.clear();
    // No text means no declarations, which is a success; this comes before the project test, so an
    // empty text needs no project.
    if (text.isEmpty())
        return true;
    QString guard;
    // This guard works on the raw text before any parsing, and its refusal leaves
    // readBeforeRefusal untouched.
    if (!checkDirectAddressUse(text, &guard, false)) {
        setError(error, guard);
        return false;
    }
    if (!project) {
        setError(error, QCoreApplication::translate("VarDeclarationText", "project manager is null"));
        return false;
    }
    try {
        STErrorListener listener(sourceName, 0);
        STParseSession session(text, error ? &listener : nullptr);
        antlr4::tree::ParseTree *tree = session.parser().varSectionStrict();
        if (error && !listener.syntaxErrors.isEmpty()) {
            *error = listener.syntaxErrors.join(QLatin1Char('\n'));
            // No variable can be relied on after a syntax error, so the mark replaces the whole
            // list.
            if (readBeforeRefusal)
                *readBeforeRefusal = {unparsedDeclarationsMark()};
            return false;
        }
        ILCodeGenerator generator(project, nullptr, sourceName, 0, false);
        generator.programType = programType;
        // The tree and the tokens belong to the session, which must therefore outlive the
        // generator's work on them.
        generator.setTokenStream(&session.tokens());
        if (!generator.compileTree(tree) || generator.hasErrors()) {
            setError(error, generator.errors().join(QLatin1Char('\n')));
            // The text did parse, so the variables the generator collected up to the refusal are
            // handed over, while the regular outputs stay empty.
            if (readBeforeRefusal)
                *readBeforeRefusal = generator.variables();
            return false;
        }
        // Results are gathered in locals and moved out at the end, so the outputs are filled only
        // once everything has been read.
        std::vector<PLC_VAR_PTR> declared = generator.variables();
        std::vector<ExtraVarEntry> others;
        // The tuple is taken in reverse: its third element becomes the first field of
        // ExtraVarEntry.
        for (const auto &entry : generator.userTypeDeclarations())
            others.push_back({std::get<2>(entry), std::get<1>(entry), std::get<0>(entry)});
        variables = std::move(declared);
        extra = std::move(others);
        return true;
    } catch (const std::exception &e) {
        setError(error, QString::fromUtf8(e.what()));
    } catch (...) {
        setError(error, QCoreApplication::translate("VarDeclarationText", "Unknown parsing error occurred"));
    }
    // Reached only after an exception, since the try block returns on its other paths.
    variables.clear();
    extra.clear();
    return false;
}

bool readBlockDeclarations(ProjectLookup *project, const QString &text, const QString &blockPath, int programType,
                           std::vector<PLC_VAR_PTR> &variables, std::vector<ExtraVarEntry> &extra, QString *error)
{
    std::vector<PLC_VAR_PTR> readBeforeRefusal;
    if (parseVarDeclarationText(project, text, blockPath, variables, extra, error, programType, &readBeforeRefusal))
        return true;
    // The parser has just cleared variables, so the partial list is put in afterwards. It is empty
    // when the refusal came before parsing, as from the address guard.
    variables = std::move(readBeforeRefusal);
    return false;
}
