#pragma once

#include <QString>
#include <QStringList>

// The rule files an open project brings for the assistant's instructions: the
// "*.md" and "*.mdc" files of ".corvid/rules", then those of ".cursor/rules",
// by name. A project received from elsewhere instructs an assistant that acts
// with its tools through them, so they are mounted only once the user
// accepted them for that project by their digest, and each is bounded.
struct ProjectRules
{
    static constexpr int maxFileBytes = 16 * 1024;
    static constexpr int maxTotalBytes = 48 * 1024;

    QString folder;      // the project folder, normalised
    QStringList files;   // as the text names them: ".corvid/rules/a.md"
    QStringList cut;     // those cut at maxFileBytes
    QStringList left;    // those left out beyond maxTotalBytes
    QString text;        // each file headed by its name in square brackets
    QString digest;      // SHA-256 of the text, what the user accepts

    bool isEmpty() const { return text.isEmpty(); }
};

// The rules of the project in folder; empty when it has none.
ProjectRules gatherProjectRules(const QString &folder);
// The project folder as acceptances name it.
QString projectRulesFolderKey(const QString &folder);
