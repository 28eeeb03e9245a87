/*
 * Turns a source into its declarations and called names and keeps the last result, so asking again
 * for the same kind and text costs no parse. prepare() may start the work early on a worker
 * thread; update() takes that result if it belongs to the same source and otherwise parses on the
 * spot. functionBlockInstances() then looks each declared type up, first in the project and then
 * in the catalogue.
 */
#include "StCallOutline.h"

#include <plcmodel/BlockCalls.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/ProgramListing.h>
#include <project/ProjectMag.h>
#include <st/editor/TreeSitterParser.h>

#include <QtConcurrent>

StCallOutline::Outline StCallOutline::parse(int documentKind, const QString &text)
{
    Outline outline;
    TreeSitterParser parser(documentKind, nullptr);
    outline.parsed = parser.parseDocument(text);
    if (outline.parsed) {
        outline.declarations = parser.variableDeclarations();
        outline.calledNames = parser.calledNames();
    }
    return outline;
}

void StCallOutline::prepare(int documentKind, const QString &text)
{
    if (text.isEmpty())
        return;
    m_preparedKind = documentKind;
    m_preparedText = text;
    // Kind and text are captured by value and parse() is static, so the worker touches no member
    // of this object.
    m_prepared = QtConcurrent::run([documentKind, text] { return parse(documentKind, text); });
}

std::vector<std::tuple<QString, QString, QString>> functionBlockInstances(const StCallOutline &outline,
                                                                         ProjectMag *project, PLC *plc)
{
    std::vector<std::tuple<QString, QString, QString>> instances;
    if (!project)
        return instances;
    const auto addInstance = [&](const QString &type, const QString &name) {
        QStringList names;
        project->blockNamesOfType(names, type, 3, plc);
        // The catalogue names its blocks in upper case; names are the same in any case.
        const QString catalogued = findInstruction(type, InstructionFamily::FunctionBlock) ? type : type.toUpper();
        // A block of the project wins over a catalogue block of the same type name; a type found
        // in neither adds nothing.
        if (!names.isEmpty()) {
            instances.emplace_back(QString(), type, name);
        } else if (findInstruction(catalogued, InstructionFamily::FunctionBlock)) {
            instances.emplace_back(QStringLiteral("%1/%2").arg(QStringLiteral("INNER"), programTypeName(3)),
                                   catalogued, name);
        }
    };
    for (const auto &decl : outline.declarations()) {
        // An array of blocks gives one entry for each element, both bounds included: 1..3 gives
        // three.
        InstanceArray array;
        if (!readInstanceArray(decl.second, &array)) {
            addInstance(decl.second, decl.first);
            continue;
        }
        // The declaration's reading refuses more; the elements are instances of their own.
        for (qint64 i = array.low; i <= array.high && array.count() <= kMostBlockInstances; ++i)
            addInstance(array.elementType, instanceElementName(decl.first, i));
    }
    return instances;
}

bool StCallOutline::update(int documentKind, const QString &text)
{
    // A failed parse is remembered too, so the same bad source returns false without another
    // attempt.
    if (m_documentKind == documentKind && m_text == text)
        return m_outline.parsed;
    m_documentKind = documentKind;
    m_text = text;
    const bool prepared = m_prepared.isStarted() && m_preparedKind == documentKind && m_preparedText == text;
    // result() waits for a worker that is still running, so a parse under way is not repeated.
    m_outline = prepared ? m_prepared.result() : parse(documentKind, text);
    m_prepared = QFuture<Outline>();
    m_preparedText.clear();
    return m_outline.parsed;
}
