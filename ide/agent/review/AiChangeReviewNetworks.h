#pragma once

#include <ladder/ldeditsForm.h>

#include <QList>
#include <QString>

class LDEditbaseForm;
class PLC;
class QDomDocument;

// The ladder side of the AI change review: the networks of the backed-up
// program against those of the live editor, compared by what they do (logic
// and note), aligned so that inserted or removed networks leave the rest
// unchanged.
namespace AiChangeReviewDialog {

struct NetworkItem
{
    QString label;
    QString xml;  // the network element, compact
    QString key;  // what the comparison looks at; may be empty
};

struct NetworkDiffEntry
{
    enum Kind { Unchanged = 0, Changed = 1, Removed = 2, Added = 3 };
    Kind kind = Unchanged;
    QString label;
    QString before;
    QString after;
};

// The backed-up networks; with the live editor and its PLC their keys are
// computed in scratch networks of that editor.
QList<NetworkItem> backupNetworkItems(const QDomDocument &document, ldeditsForm *editor, PLC *plc);
QList<NetworkItem> currentNetworkItems(ldeditsForm *editor);
void computeNetworkKey(NetworkItem &item, LDEditbaseForm *network, PLC *plc);
QList<NetworkDiffEntry> diffNetworks(const QList<NetworkItem> &before, const QList<NetworkItem> &after);
QList<ReviewNetwork> reviewNetworksFromDiff(const QList<NetworkDiffEntry> &entries);

} // namespace AiChangeReviewDialog
