#pragma once

#include <QString>

class LDEditbaseForm;
class ldeditsForm;

// What a network asks of the widget that shows it, and what it tells it. A
// network without one answers as no widget would: display format 0, not a
// review copy, no widget and no editor.
class LadderNetworkView
{
public:
    virtual ~LadderNetworkView() = default;

    virtual int displayFormat() const = 0;
    // A review copy, or a network of an editor's preview: it takes no edit.
    virtual bool isEditingBlocked() const = 0;
    virtual LDEditbaseForm *networkWidget() const = 0;
    virtual ldeditsForm *editorForm() const = 0;

    // The network's label text, note, lock, exclusion or number of rows changed.
    virtual void showLabel(const QString &text) = 0;
    virtual void showNote() = 0;
    virtual void showLock() = 0;
    virtual void showExcluded() = 0;
    virtual void showRows() = 0;
};
