#pragma once

#include <QByteArray>

#include <tree_sitter/api.h>

// The one span in which a later text differs from an earlier one, as the edit a tree of the
// earlier text takes before the later text is parsed from it. Each end is counted in its own
// text: the start in either (the texts agree before it), the old end in the earlier text, the
// new end in the later one. Both texts are UTF-8; the span starts and ends on whole characters
// and columns count bytes, as the parser's points do.
class TextChange
{
public:
    TextChange(const QByteArray &before, const QByteArray &after);

    // The bytes of the longer side of the span.
    int changedBytes() const;
    // False when the edit would not fit the texts (see fits): the tree is then of no use.
    bool edit(TSInputEdit *edit) const;

    // Whether the edit turns `before` into `after`: the texts agree outside its span, and its
    // start and old end name the places of their bytes in `before`, its start and new end in
    // `after`. A tree edited with points of another text holds rows and columns of neither.
    static bool fits(const TSInputEdit &edit, const QByteArray &before, const QByteArray &after);

private:
    QByteArray before;
    QByteArray after;
    int prefix = 0;
    int suffix = 0;
};
