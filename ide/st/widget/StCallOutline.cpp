#include "StCallOutline.h"

#include <st/editor/TreeSitterParser.h>

bool StCallOutline::update(int documentKind, const QString &text)
{
    if (m_documentKind == documentKind && m_text == text)
        return m_parsed;
    m_documentKind = documentKind;
    m_text = text;
    TreeSitterParser parser(documentKind, nullptr);
    m_parsed = parser.parseDocument(text);
    m_declarations = m_parsed ? parser.variableDeclarations() : QList<QPair<QString, QString>>();
    m_calledNames = m_parsed ? parser.calledNames() : QStringList();
    return m_parsed;
}
