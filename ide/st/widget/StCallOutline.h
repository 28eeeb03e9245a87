#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The declared variables and the called names of a Structured Text source,
// parsed again only when the source changed: a block's showing asks every
// block of the project for its calls, and most of them are unchanged.
class StCallOutline
{
public:
    // False when the source does not parse.
    bool update(int documentKind, const QString &text);
    const QList<QPair<QString, QString>> &declarations() const { return m_declarations; }
    const QStringList &calledNames() const { return m_calledNames; }

private:
    int m_documentKind = -1;
    QString m_text;
    bool m_parsed = false;
    QList<QPair<QString, QString>> m_declarations;
    QStringList m_calledNames;
};
