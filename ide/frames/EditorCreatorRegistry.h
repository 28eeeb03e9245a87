#pragma once

#include "IProgramEditor.h"

#include <map>
#include <memory>

class ProgramEditorFrame;

// The editor factories by language code (0 ladder, 1 Structured Text).
class EditorCreatorRegistry
{
public:
    static EditorCreatorRegistry &instance();

    // Replaces (and deletes) a creator already registered for the language.
    void registerCreator(int language, std::unique_ptr<IEditorCreator> creator);
    // Null, with a log line, when no creator serves the language.
    std::unique_ptr<IProgramEditor> createEditor(int language, ProgramEditorFrame *frame);
    // Null where no creator serves the language or it reads no content without an editor.
    std::unique_ptr<ProgramContent> readContent(int language, const QByteArray &program, int fcReturn,
                                                ProgramEditorFrame *frame);
    bool hasCreator(int language) const;

private:
    EditorCreatorRegistry() = default;
    std::map<int, std::unique_ptr<IEditorCreator>> m_creators;
};
