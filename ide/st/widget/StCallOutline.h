#pragma once

#include <QFuture>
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
    // Parses the source on a worker, for a later update with the same source to take.
    void prepare(int documentKind, const QString &text);
    // False when the source does not parse.
    bool update(int documentKind, const QString &text);
    const QList<QPair<QString, QString>> &declarations() const { return m_outline.declarations; }
    const QStringList &calledNames() const { return m_outline.calledNames; }

private:
    struct Outline
    {
        bool parsed = false;
        QList<QPair<QString, QString>> declarations;
        QStringList calledNames;
    };
    static Outline parse(int documentKind, const QString &text);

    int m_documentKind = -1;
    QString m_text;
    Outline m_outline;
    int m_preparedKind = -1;
    QString m_preparedText;
    QFuture<Outline> m_prepared;
};
