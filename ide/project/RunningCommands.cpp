/*
 * Counts live scopes in a shared counter; the last one to end emits allEnded().
 */
#include "RunningCommands.h"

RunningCommands::Scope::Scope(RunningCommands *commands)
    : m_commands(commands)
{
    if (m_commands)
        ++m_commands->m_count;
}

RunningCommands::Scope::~Scope()
{
    if (m_commands && --m_commands->m_count == 0)
        emit m_commands->allEnded();
}
