#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// One built-in Structured Text template offered as a completion.
struct StSnippet
{
    QString prefix;
    QString name;
    QString description;
    QString body;
    QStringList placeholders;
    qint32 priority = 0;
    QString category;
};

// One answer of StSnippetLibrary::completionsForPrefix.
struct StSnippetCompletion
{
    QString label;
    QString detail;
    QString insertText;
    QString kind;
    qint32 priority = 0;
    StSnippet snippet;
};

// The fixed set of ST code templates, filled once at construction.
class StSnippetLibrary
{
public:
    StSnippetLibrary();

    void addSnippet(const StSnippet &snippet);
    // Snippets whose prefix equals the word exactly, by ascending priority.
    QList<StSnippetCompletion> completionsForPrefix(const QString &word) const;
    // Whether the word, in upper case, is one of the prefixes.
    bool hasPrefix(const QString &word) const;
    QStringList prefixList() const { return prefixes; }

private:
    void loadBuiltinSnippets();

    QMap<QString, StSnippet> snippets;
    QStringList prefixes;
};
