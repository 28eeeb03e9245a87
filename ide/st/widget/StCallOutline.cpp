#include "StCallOutline.h"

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
    m_prepared = QtConcurrent::run([documentKind, text] { return parse(documentKind, text); });
}

std::vector<std::tuple<QString, QString, QString>> functionBlockInstances(const StCallOutline &outline,
                                                                         ProjectMag *project, PLC *plc)
{
    std::vector<std::tuple<QString, QString, QString>> instances;
    if (!project)
        return instances;
    for (const auto &decl : outline.declarations()) {
        QStringList names;
        project->blockNamesOfType(names, decl.second, 3, plc);
        if (!names.isEmpty()) {
            instances.emplace_back(QString(), decl.second, decl.first);
        } else if (findInstruction(decl.second, InstructionFamily::FunctionBlock)) {
            instances.emplace_back(QStringLiteral("%1/%2").arg(QStringLiteral("INNER"), programTypeName(3)),
                                   decl.second, decl.first);
        }
    }
    return instances;
}

bool StCallOutline::update(int documentKind, const QString &text)
{
    if (m_documentKind == documentKind && m_text == text)
        return m_outline.parsed;
    m_documentKind = documentKind;
    m_text = text;
    const bool prepared = m_prepared.isStarted() && m_preparedKind == documentKind && m_preparedText == text;
    m_outline = prepared ? m_prepared.result() : parse(documentKind, text);
    m_prepared = QFuture<Outline>();
    m_preparedText.clear();
    return m_outline.parsed;
}
