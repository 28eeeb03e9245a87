#pragma once

#include <QString>

// One finding of the project's review: its text, the id of the screen it is of (empty for one of the
// project's tables) and of the element (or task, for a task's script) it names, which no catalogue's wording
// of the text changes.
struct HmiFinding
{
    QString screenId;
    QString text;
    QString elementId;
};
