/*
 * Keeps one editor factory per language code and passes a request for an editor or for program
 * content on to the factory of that code. A creator has to be registered before its language is
 * asked for, since a lookup adds none.
 */
#include "EditorCreatorRegistry.h"

#include "ProgramEditorFrame.h"

#include <QDebug>

EditorCreatorRegistry &EditorCreatorRegistry::instance()
{
    static EditorCreatorRegistry registry;
    return registry;
}

void EditorCreatorRegistry::registerCreator(int language, std::unique_ptr<IEditorCreator> creator)
{
    // A null creator leaves the registered one in place, so the lookups below can call what they
    // find without a null check.
    if (!creator)
        return;
    m_creators[language] = std::move(creator);
}

std::unique_ptr<IProgramEditor> EditorCreatorRegistry::createEditor(int language, ProgramEditorFrame *frame)
{
    const auto it = m_creators.find(language);
    if (it == m_creators.end()) {
        qWarning() << "No creator found for language type:" << language;
        return nullptr;
    }
    return it->second->createEditor(frame);
}

std::unique_ptr<ProgramContent> EditorCreatorRegistry::readContent(int language, const QByteArray &program, int fcReturn,
                                                                   ProgramEditorFrame *frame)
{
    const auto it = m_creators.find(language);
    return it == m_creators.end() ? nullptr : it->second->readContent(program, fcReturn, frame);
}

bool EditorCreatorRegistry::hasCreator(int language) const
{
    return m_creators.count(language) != 0;
}
