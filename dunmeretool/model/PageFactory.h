#pragma once

#include <QString>

class menubase;
class modulebase;

// One row of the page factory: the page key, how it matches a menu entry, the
// page it makes and the step that follows attachModule. A row without a
// creator names a page this library does not hold yet: its key makes no page.
struct PageKind
{
    enum Match { Exact, Prefix };
    const char *key;
    Match match;
    menubase *(*create)();
    void (*configure)(menubase *page, const modulebase &entry);
};

// The row a menu entry selects, or null for a key that matches none.
const PageKind *pageKindFor(const QString &menuEntry);

// Makes one page per menu entry of the entry, in order, and appends them to its pages.
void createPages(modulebase &entry);
