#pragma once

#include <QFuture>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <tuple>
#include <vector>

class PLC;
class ProjectMag;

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

// The function block instances the outline's declarations name, each as (the catalogue's folder for a
// system block, else empty; its type; its name): those whose type is a function block of the project (in the
// PLC or global) or of the catalogue. None without a project.
std::vector<std::tuple<QString, QString, QString>> functionBlockInstances(const StCallOutline &outline,
                                                                         ProjectMag *project, PLC *plc);
