#pragma once

#include <QString>

// The intent router's system prompt from "prompts/intent-extract-routing.md"
// of the IDE language, with a built-in text when the file gives none. Loaded
// once per language; GUI thread only.
class IntentExtractRoutingLoader
{
public:
    struct Cache
    {
        QString languageFolder;
        QString systemPrompt;
    };

    // The "## system_prompt" section (its own "## " subheadings included) and the
    // "## clarify_prompt" section, which ends at the next heading.
    static bool parseSections(const QString &filePath, QString *systemPrompt = nullptr, QString *clarifyPrompt = nullptr);
    static Cache load();
    static QString systemPrompt();
};
