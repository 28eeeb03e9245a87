#pragma once

#include <QByteArray>
#include <QString>

class menubase;
class modulebase;

// One row of the page factory: the page key, how it matches a menu entry, the
// page it makes and the step that follows attachModule. A row without a
// creator names a page this library does not hold yet: its key makes no page.
struct PageKind
{
    enum Match { Exact, Prefix };
    // How the page holds its share of the parameter block: none; in the
    // entry's parameter records (readable without the page); or in a table of
    // its own that takes every byte offered.
    enum Share { NoShare, RecordShare, TableShare };
    const char *key;
    Match match;
    menubase *(*create)();
    void (*configure)(menubase *page, const modulebase &entry);
    Share share = NoShare;
    // For a table: how many bytes from the front of the offered ones it takes.
    int (*tableShare)(const modulebase *entry, const QByteArray &bytes) = nullptr;
    bool addsToImage = false;  // its table adds bytes to the coupler's process image
    // For a table of one record per slot: how many records its share holds.
    int (*tableRecords)(const QByteArray &share) = nullptr;
};

// The row a menu entry selects, or null for a key that matches none.
const PageKind *pageKindFor(const QString &menuEntry);

// Makes one page per menu entry of the entry, in order, and appends them to its pages.
void createPages(modulebase &entry);
