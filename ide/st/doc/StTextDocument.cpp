// The generated parser first: Qt's keyword macros would break its declarations.
#include <st/doc/PouEntryRule.h>
#include <st/grammar/STParseSession.h>
#include <st/ILCodeGenerator.h>
#include <st/STErrorListener.h>
#include <st/STPurifier.h>
#include "StTextDocument.h"

#include "PouParts.h"
#include "StTextServices.h"

#include <plcmodel/BuildMessage.h>
#include <plcmodel/PLC.h>
#include <plcmodel/TypeTable.h>
#include <st/VarDeclarationParser.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <exception>

namespace {

QString withoutTrailingBlanks(QString text)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

// The texts keep the translations of the forms they were first written in.
QString compileText(const char *text)
{
    return QCoreApplication::translate("StPouForm", text);
}

QString importNote(const char *text)
{
    return QCoreApplication::translate("StEditMainForm", text);
}

} // namespace

STParseAhead::EntryRule pouEntryRule(int programType)
{
    switch (programType) {
    case 1:
        return STParseAhead::entry<&STParser::program>;
    case 4:
        return STParseAhead::entry<&STParser::function>;
    default:
        return STParseAhead::entry<&STParser::startRule>;
    }
}

StTextDocument::StTextDocument(int programType, QObject *parent) : QObject(parent), m_programType(programType) {}

void StTextDocument::setBlock(const QString &plcName, const QString &path, const QString &name)
{
    m_plcName = plcName;
    m_path = path;
    m_name = name;
}

void StTextDocument::setText(const QString &declarations, const QString &body)
{
    m_declarations = m_programType == 1 ? QString() : declarations;
    m_body = body;
}

QString StTextDocument::headerLine() const
{
    switch (m_programType) {
    case 3:
        return QStringLiteral("FUNCTION_BLOCK %1\n").arg(m_name);
    case 4:
        if (m_returnType == 0xffff)
            return QStringLiteral("FUNCTION %1\n").arg(m_name);
        return QStringLiteral("FUNCTION %1 : %2\n").arg(m_name, typeForKind(m_returnType).toText());
    default:
        return QStringLiteral("PROGRAM %1\n").arg(m_name);
    }
}

QString StTextDocument::betweenText() const
{
    return m_programType == 4 ? QStringLiteral("\n") : QStringLiteral("\n\n");
}

QString StTextDocument::endLine() const
{
    switch (m_programType) {
    case 3:
        return QStringLiteral("\nEND_FUNCTION_BLOCK\n");
    case 4:
        return QStringLiteral("\nEND_FUNCTION\n");
    default:
        return QStringLiteral("\nEND_PROGRAM\n");
    }
}

QString StTextDocument::fullSourceText() const
{
    // Reading the file back ends the declarations at their last END_VAR and trims the body: the
    // text ends each where a reread one ends, so an unedited block saves as it was read (the
    // declaration table writes blank lines after its last section, its text form none).
    QString text = headerLine() + withoutTrailingBlanks(m_declarations) + betweenText();
    m_lineOffset = text.count(QLatin1Char('\n'));
    return text + withoutTrailingBlanks(m_body) + endLine();
}

// ---- Import

StTextImport StTextDocument::importText(const QString &text)
{
    const QString source = m_services ? m_services->insertMissingSemicolons(m_programType, text) : text;
    switch (m_programType) {
    case 3:
        return importFunctionBlock(source);
    case 4:
        return importFunction(source);
    default:
        return importProgram(source);
    }
}

StTextImport StTextDocument::takeSplit(const QString &declarations, const QString &body)
{
    setText(declarations, body);
    StTextImport outcome;
    outcome.changed = true;
    outcome.declarationsSet = true;
    return outcome;
}

StTextImport StTextDocument::importProgram(const QString &source)
{
    const int start = source.indexOf(QLatin1String("PROGRAM"), 0, Qt::CaseInsensitive);
    if (start >= 0) {
        const int endAt = source.indexOf(QLatin1String("END_PROGRAM"), start, Qt::CaseInsensitive);
        const QString block = source.mid(start, endAt < 0 ? -1 : endAt + 11 - start);
        QString declarations;
        QString body;
        bool ok = false;
        splitPouText(block, QStringLiteral("END_PROGRAM"), &declarations, &body, &ok);
        if (ok)
            return takeSplit(declarations, body);
    } else {
        return importProgramBody(source);
    }
    StTextImport outcome;
    try {
        STPurifier purifier;
        purifier.setSource(source);
        STErrorListener listener(m_name, m_lineOffset);
        STParseSession session(source, &listener);
        antlr4::tree::ParseTree *tree = session.parse(&STParser::startRule);
        if (!listener.syntaxErrors.isEmpty()) {
            outcome.refusal = listener.syntaxErrors.join(QLatin1Char('\n'));
            return outcome;
        }
        purifier.visit(tree);
        QStringList body = purifier.bodyLines();
        if (!body.isEmpty()
            && (body.first().startsWith(QLatin1String("PROGRAM")) || body.first().startsWith(QLatin1String("FUNCTION"))))
            body.removeFirst();
        if (!body.isEmpty()
            && (body.last().startsWith(QLatin1String("END_PROGRAM"))
                || body.last().startsWith(QLatin1String("END_FUNCTION"))))
            body.removeLast();
        outcome = takeSplit(purifier.declarationLines().join(QLatin1Char('\n')), body.join(QLatin1Char('\n')));
        emit statusMessage(importNote("Imported successfully"));
    } catch (const std::exception &e) {
        outcome.refusal = importNote("Imported error: %1").arg(QString::fromUtf8(e.what()));
        emit statusMessage(outcome.refusal);
    } catch (...) {
        outcome.refusal = importNote("Unknown parsing error occurred");
        emit statusMessage(outcome.refusal);
    }
    return outcome;
}

// A program's text without its PROGRAM line is its body, taken only as the statements it must be: the declarations
// stay as they are.
StTextImport StTextDocument::importProgramBody(const QString &source)
{
    StTextImport outcome;
    try {
        STErrorListener listener(m_name, m_lineOffset);
        STParseSession session(source, &listener);
        session.parse(&STParser::codeSectionStrict);
        if (!listener.syntaxErrors.isEmpty()) {
            outcome.refusal = listener.syntaxErrors.join(QLatin1Char('\n'));
            return outcome;
        }
    } catch (const std::exception &e) {
        outcome.refusal = QString::fromUtf8(e.what());
        return outcome;
    }
    return takeSplit(m_declarations, source.trimmed());
}

StTextImport StTextDocument::importFunctionBlock(const QString &source)
{
    static const QString keyword = QStringLiteral("FUNCTION_BLOCK");
    static const QString endKeyword = QStringLiteral("END_FUNCTION_BLOCK");
    StTextImport outcome;
    outcome.changed = true;
    const int start = source.indexOf(keyword, 0, Qt::CaseInsensitive);
    if (start < 0) {
        m_body = source;
        return outcome;
    }
    const int endAt = source.indexOf(endKeyword, start, Qt::CaseInsensitive);
    const QString block = source.mid(start, endAt < 0 ? -1 : endAt + endKeyword.size() - start);
    QString declarations;
    QString body;
    bool ok = false;
    splitPouText(block, endKeyword, &declarations, &body, &ok);
    if (ok)
        return takeSplit(declarations, body);
    const QString prefix = source.left(start).trimmed();
    const int mark = block.lastIndexOf(endKeyword, -1, Qt::CaseInsensitive);
    const QString after = source.mid(start + block.size());
    const bool alone = mark >= 0 && block.mid(mark + endKeyword.size()).trimmed().isEmpty() && after.trimmed().isEmpty();
    QString cut;
    if (!prefix.isEmpty() && !alone) {
        cut = block;
    } else {
        int from = 0;
        if (prefix.isEmpty()) {
            const int feed = block.indexOf(QLatin1Char('\n'), 14);
            from = feed < 0 ? 14 : feed + 1;
        }
        const int to = alone ? mark : block.size();
        cut = to > from ? block.mid(from, to - from) : block.mid(from);
    }
    return takeSplit(QString(), cut.trimmed());
}

StTextImport StTextDocument::importFunction(const QString &source)
{
    StTextImport outcome;
    outcome.changed = true;
    const int start = findFunctionKeyword(source);
    if (start < 0) {
        m_body = source;
        return outcome;
    }
    const int feed = source.indexOf(QLatin1Char('\n'), start);
    const QString header = source.mid(start, feed < 0 ? -1 : feed - start);
    const int colon = header.indexOf(QLatin1Char(':'));
    bool typed = false;
    if (colon >= 0) {
        const QString typeName = header.mid(colon + 1).trimmed();
        if (!typeName.isEmpty() && typeName.compare(QLatin1String("VOID"), Qt::CaseInsensitive) != 0) {
            const PLC_DataType type = findTypeByName(typeName);
            if (type.kind() != 0xffff) {
                m_returnType = type.kind();
                typed = true;
            }
        }
    }
    const int endAt = findEndFunctionKeyword(source, start);
    const QString block = source.mid(start, endAt < 0 ? -1 : endAt + 12 - start);
    QString declarations;
    QString body;
    bool ok = false;
    splitPouText(block, QStringLiteral("END_FUNCTION"), &declarations, &body, &ok);
    if (ok) {
        outcome = takeSplit(declarations, body);
    } else {
        const int lineEnd = block.indexOf(QLatin1Char('\n'), 8);
        const int from = lineEnd < 0 ? block.size() : lineEnd + 1;
        const int close = block.indexOf(QLatin1String("END_FUNCTION"), from, Qt::CaseInsensitive);
        outcome = takeSplit(QString(), block.mid(from, close < 0 ? -1 : close - from).trimmed());
    }
    outcome.returnTypeSet = typed;
    return outcome;
}

bool StTextDocument::readFile(const QString &path, QString *error)
{
    QString text;
    if (!readPouFile(path, &text)) {
        if (error)
            *error = QCoreApplication::translate("StEditor", "Can't open: %1").arg(path);
        return false;
    }
    const StTextImport outcome = importText(text);
    if (!outcome.refusal.isEmpty()) {
        if (error)
            *error = outcome.refusal;
        return false;
    }
    return true;
}

namespace {

QString readPouText(QIODevice *device)
{
    QTextStream stream(device);
    stream.setCodec("UTF-8");
    stream.setAutoDetectUnicode(false);
    return stream.readAll();
}

} // namespace

bool readPouFile(const QString &path, QString *text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    *text = readPouText(&file);
    return true;
}

QString pouFileText(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    return readPouText(&buffer);
}

QByteArray pouFileBytes(const QString &source)
{
    return (source + QLatin1Char('\n')).toUtf8();
}

StTextImport StTextDocument::applyWrite(const QString &text)
{
    const StTextImport outcome = importText(text);
    if (outcome.changed)
        readDeclarations();
    return outcome;
}

std::unique_ptr<StTextDocument> openStBlock(const StBlockSource &source, QString *error)
{
    auto document = std::make_unique<StTextDocument>(source.programType);
    document->setBlock(source.plcName, source.blockPath, source.blockPath.section(QLatin1Char('/'), -1));
    document->setLookup(source.lookup);
    document->setServices(source.services);
    if (!document->readFile(source.programFile, error))
        return nullptr;
    document->readDeclarations();
    return document;
}

void StTextDocument::readDeclarations()
{
    m_variables.clear();
    m_declarationRefusal.clear();
    if (m_declarations.isEmpty())
        return;
    std::vector<ExtraVarEntry> extra;
    QString refusal;
    // A refused text keeps what it declares before the refusal, as the editor's panel does.
    std::vector<PLC_VAR_PTR> readBeforeRefusal;
    if (parseVarDeclarationText(m_lookup, m_declarations, m_path, m_variables, extra, &refusal, m_programType,
                                &readBeforeRefusal))
        return;
    m_variables = std::move(readBeforeRefusal);
    m_declarationRefusal =
        refusal.isEmpty() ? QCoreApplication::translate("StEditVarForm", "Unknown parsing error occurred") : refusal;
}

// ---- Build

QString StTextDocument::compile(const ProgramBuildTarget &target, bool *error)
{
    PLC *plc = target.plc;
    if (plc)
        plc->resetTempAllocation();
    if (m_prepare) {
        const QString refusal = m_prepare(target.mode);
        if (!refusal.isEmpty()) {
            reportBuildError(plc ? plc->name : m_plcName, m_path, QStringLiteral("Error: ") + refusal);
            if (error)
                *error = true;
            return QString();
        }
    }
    bool failed = false;
    const QString il = compileSource(plc, target.parseAhead, &failed);
    if (error)
        *error = failed;
    if (failed || target.mode != 0)
        return QString();
    StBuildPath path(plc, plc ? plc->name : QStringLiteral("Global"), m_path);
    bool rejected = false;
    const QString result = path.finish(il, m_ilLines, &rejected, m_ilPassLines);
    m_lineAddresses = path.lineAddresses();
    m_passAddresses = path.passAddresses();
    emit lineAddressesChanged();
    if (error)
        *error = rejected;
    return result;
}

QString StTextDocument::compileSource(PLC *plc, STParseAhead *ahead, bool *failed)
{
    m_ilLines.clear();
    m_ilPassLines.clear();
    *failed = false;
    if (!plc)
        return QString();
    if (m_services) {
        const PouSyntaxCheck check = m_services->checkSyntax(m_programType, m_declarations, m_body, m_path);
        if (!check.ok) {
            *failed = true;
            for (const QString &text : check.buildMessageTexts) {
                BuildMessage message;
                message.setText(text);
                reportBuildMessage(plc->name, m_path, message);
            }
            return QString();
        }
    }
    // Declarations the reader refused fail the block with the reader's reasons: without them every
    // use of a refused variable would be reported as not found.
    if (!m_declarationRefusal.isEmpty()) {
        *failed = true;
        for (const QString &line : m_declarationRefusal.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            reportBuildError(plc->name, m_path,
                             line.startsWith(QLatin1String("Error")) ? line : QStringLiteral("Error: ") + line);
        return QString();
    }
    const QString source = fullSourceText();
    try {
        ILCodeGenerator generator(m_lookup, plc, m_path, m_lineOffset, true);
        generator.programType = m_programType;
        generator.fbInstances = m_callInfos;
        generator.setVariables(m_variableSource ? m_variableSource() : readVariables(plc));
        // The grammar's own refusals (nesting past its depth, what the editor's parser lets
        // through) fail the block: a recovered tree is not the program the user wrote.
        // The listener numbers code lines from the line after the one its offset names.
        STErrorListener listener(m_path, m_lineOffset - 1);
        STParseAhead::Parsed parsed = STParseAhead::parse(ahead, source, pouEntryRule(m_programType), &listener);
        if (!listener.syntaxErrors.isEmpty()) {
            for (const QString &text : qAsConst(listener.syntaxErrors))
                reportBuildError(plc->name, m_path, text);
            *failed = true;
            return QString(QLatin1String(""));
        }
        generator.setTokenStream(&parsed.session->tokens());
        generator.compileTree(parsed.tree);
        QString il = generator.ilText();
        m_ilLines = generator.lineMap();
        m_ilPassLines = generator.passLineMap();
        il += m_programType == 3 ? QChar(0x0D) : QChar(0x0A);
        if (ahead)
            ahead->release(std::move(parsed.session));
        if (generator.hasErrors()) {
            *failed = true;
            return QString(QLatin1String(""));
        }
        return il;
    } catch (const std::exception &e) {
        if (m_programType == 1)
            emit statusMessage(compileText("Parsing error: %1").arg(QString::fromUtf8(e.what())));
        else if (m_programType == 3)
            emit statusMessage(compileText("Unknown parsing error occurred"));
    } catch (...) {
        if (m_programType != 4)
            emit statusMessage(compileText("Unknown parsing error occurred"));
    }
    *failed = true;
    return QString(QLatin1String(""));
}

std::vector<PLC_VAR_PTR> StTextDocument::readVariables(PLC *plc) const
{
    if (m_programType == 1)
        return plc->globalVars;
    std::vector<PLC_VAR_PTR> variables = m_variables;
    if (m_programType == 4 && m_returnType != 0xffff)
        appendReturnVariable(variables, m_name, m_returnType);
    return variables;
}

void StTextDocument::queueParse(STParseAhead &ahead)
{
    ahead.add(fullSourceText(), pouEntryRule(m_programType));
}
