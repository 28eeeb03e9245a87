#include "StCallOutline.h"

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
