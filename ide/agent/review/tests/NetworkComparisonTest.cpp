/*
 * Checks how ladder networks are compared for the AI change review, from plain list alignment up
 * to real editors. The first tests feed hand-made items to diffNetworks and turn diff entries into
 * review networks. The later ones use ReviewFixture: networks are read from a saved program and
 * from the live editor, given keys, aligned by those keys and loaded back as read-only copies. Two
 * networks with equal keys count as unchanged even when their labels differ.
 */
#include "ReviewFixture.h"

#include <agent/review/AiChangeReviewNetworks.h>
#include <frames/ProgramEditorFrame.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/ldeditsForm.h>

#include <QDomDocument>
#include <QFile>

using namespace AiChangeReviewDialog;

namespace {

QList<NetworkItem> items(const QString &keys)
{
    // Each character stands for one network and is also its key, so "ab" gives N_a and N_b with
    // the keys a and b.
    QList<NetworkItem> list;
    for (const QChar key : keys)
        list.append({QStringLiteral("N_") + key, QStringLiteral("<network id=\"%1\"/>").arg(key), QString(key)});
    return list;
}

// The entries as "kind:label" with U, C, R and A for the kinds.
QStringList summary(const QList<NetworkDiffEntry> &entries)
{
    // The letter is picked by the numeric value of the kind, so the string must follow the order
    // of the NetworkDiffEntry enumerators, with Unchanged as 0.
    QStringList out;
    for (const NetworkDiffEntry &e : entries)
        out << QStringLiteral("%1:%2").arg(QLatin1Char("UCRA"[e.kind])).arg(e.label);
    return out;
}

QDomDocument programDocument(ldeditsForm *editor, const QString &path)
{
    // Saving and parsing the file again gives a frozen copy: later edits in the editor do not
    // reach the returned document.
    EXPECT_TRUE(editor->save(path, false));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    EXPECT_TRUE(document.setContent(file.readAll()));
    return document;
}

} // namespace

// A removed and an added network in the same gap become one Changed entry with the new label: abc
// to axc gives C:N_x, not R:N_b and A:N_x. In ab to ba the kept b stands between the removed a and
// the added a, so those remain two entries.
TEST(NetworkAlignment, InsertedRemovedAndSwappedNetworksLeaveTheRestUnchanged)
{
    const struct
    {
        const char *before;
        const char *after;
        QStringList expected;
    } cases[] = {
        {"abc", "nabc", {"A:N_n", "U:N_a", "U:N_b", "U:N_c"}},
        {"abc", "axc", {"U:N_a", "C:N_x", "U:N_c"}},
        {"abcd", "ad", {"U:N_a", "R:N_b", "R:N_c", "U:N_d"}},
        // A longest common subsequence keeps one of two swapped networks.
        {"ab", "ba", {"R:N_a", "U:N_b", "A:N_a"}},
        {"", "ab", {"A:N_a", "A:N_b"}},
        {"ab", "", {"R:N_a", "R:N_b"}},
        {"", "", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(summary(diffNetworks(items(c.before), items(c.after))), c.expected) << c.before << " -> " << c.after;
}

TEST(NetworkAlignment, BeyondTheTableLimitNetworksArePairedByPosition)
{
    // 2002 x 2003 cells exceed the table; every pair is compared in place.
    QList<NetworkItem> before;
    QList<NetworkItem> after;
    for (int i = 0; i < 2001; ++i)
        before.append({QString::number(i), QString(), QString::number(i)});
    after = before;
    // This item is at index 5 and moves to 6 once the new one is put in front. Shifted, it is
    // compared with key 6 and differs like its neighbours.
    after[5].key = QStringLiteral("changed");
    after.prepend({QStringLiteral("new"), QString(), QStringLiteral("new")});
    const QList<NetworkDiffEntry> entries = diffNetworks(before, after);
    ASSERT_EQ(entries.size(), 2002);
    int changed = 0;
    for (const NetworkDiffEntry &e : entries)
        changed += e.kind == NetworkDiffEntry::Changed;
    // Shifted by one, every pair differs; the surplus network is added.
    EXPECT_EQ(changed, 2001);
    EXPECT_EQ(entries.last().kind, NetworkDiffEntry::Added);

    // Both lists now hold 2001 networks in step, and just the one with the changed key differs
    // from its partner: 2001 - 1 = 2000.
    after.removeFirst();
    int unchanged = 0;
    for (const NetworkDiffEntry &e : diffNetworks(before, after))
        unchanged += e.kind == NetworkDiffEntry::Unchanged;
    EXPECT_EQ(unchanged, 2000);
}

TEST(NetworkAlignment, ReviewNetworksCarryBeforeAndAfterMarks)
{
    // An unchanged entry yields no review network, a changed one yields two with the before copy
    // first, and a removed or added one yields one: 0 + 2 + 1 + 1 = 4.
    const QList<NetworkDiffEntry> entries{
        {NetworkDiffEntry::Unchanged, "Network_1", "<network/>", "<network/>"},
        {NetworkDiffEntry::Changed, "Network_2", "<network a=\"1\"/>", "<network a=\"2\"/>"},
        {NetworkDiffEntry::Removed, "Network_3", "<network a=\"3\"/>", ""},
        {NetworkDiffEntry::Added, "Network_4", "", "<network a=\"4\"/>"},
    };
    const QList<ReviewNetwork> review = reviewNetworksFromDiff(entries);
    ASSERT_EQ(review.size(), 4);
    const QColor before(255, 205, 210);
    const QColor after(204, 222, 208);
    const struct
    {
        const char *name;
        const char *title;
        const char *xml;
        QColor colour;
    } expected[] = {
        {"__ai_before_Network_2", "Network_2 \u2014 before", "<network a=\"1\"/>", before},
        {"__ai_after_Network_2", "Network_2 \u2014 after", "<network a=\"2\"/>", after},
        {"__ai_before_Network_3", "Network_3 \u2014 removed", "<network a=\"3\"/>", before},
        {"__ai_after_Network_4", "Network_4 \u2014 added", "<network a=\"4\"/>", after},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(review.at(i).name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(review.at(i).title, QString::fromUtf8(expected[i].title));
        EXPECT_EQ(review.at(i).xml, QString::fromUtf8(expected[i].xml));
        EXPECT_EQ(review.at(i).colour, expected[i].colour);
    }
}

using NetworkComparison = ReviewFixture;

TEST_F(NetworkComparison, NetworksCompareByLogicAndNoteNotByNumber)
{
    ProgramEditorFrame *block = ladderBlock("Motor");
    ldeditsForm *editor = ladderOf(block);
    setRung(editor, 0, "X1", "Y1");
    setRung(editor, 1, "X2", "Y2");
    const QDomDocument backup = programDocument(editor, temp.filePath("before.xml"));

    // The turn puts a network at the top (renumbering the others) and edits a note.
    LDEditbaseForm *top = editor->newNetworkWidget();
    // Inserted at index 0, the new network pushes the two filled ones to indexes 1 and 2, which is
    // why the note goes to index 2.
    editor->insertNetworkForm(top, 0, false);
    setRung(editor, 0, "X9", "Y9");
    editor->networkList().at(2)->setNote(QStringLiteral("second motor"));

    const QList<NetworkItem> before = backupNetworkItems(backup, editor, editor->targetPlc());
    const QList<NetworkItem> after = currentNetworkItems(editor);
    ASSERT_GE(before.size(), 2);
    EXPECT_TRUE(before.at(0).key.contains("Y1 := X1")) << qPrintable(before.at(0).key);
    EXPECT_EQ(after.at(2).key, before.at(1).key + "\n//note:second motor");
    // The trailing empty networks of a new block stay alike on both sides.
    QStringList kinds = summary(diffNetworks(before, after));
    // The labels come from the live side: the backup's Network_1 appears as Network_2 and is still
    // unchanged, because its key does not depend on the number. The fourth entry is the first of
    // the empty networks.
    kinds = kinds.mid(0, 4);
    EXPECT_EQ(kinds, QStringList({"A:Network_1", "U:Network_2", "C:Network_3", "U:Network_4"}));
}

TEST_F(NetworkComparison, WithoutACompiledNetworkTheXmlLessLabelLockAndBuildFlagIsCompared)
{
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QStringLiteral(
        "<root><ldprogram><network network=\"Network_1\" lock=\"1\" comment=\"c\"><row/></network>"
        "<other/><network network=\"Network_2\" UnBuild=\"1\" comment=\"c\"><row/></network>"
        "<network network=\"Network_3\" comment=\"d\"><row/></network></ldprogram></root>")));
    // With no editor and no PLC the items come back without keys; computeNetworkKey, called the
    // same way, then falls back to the XML.
    QList<NetworkItem> list = backupNetworkItems(document, nullptr, nullptr);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(1).label, "Network_2");
    EXPECT_TRUE(list.at(1).xml.startsWith("<network ") && list.at(1).xml.contains("UnBuild=\"1\"")
                && !list.at(1).xml.contains('\n'))
        << qPrintable(list.at(1).xml);
    for (NetworkItem &item : list) {
        EXPECT_TRUE(item.key.isEmpty());
        computeNetworkKey(item, nullptr, nullptr);
    }
    // The fallback key is the word XML between two 0x1E characters, then the element without its
    // network, lock and UnBuild attributes. The first two networks therefore get one key, while
    // the third keeps its differing comment. The item's own xml still holds the dropped
    // attributes.
    EXPECT_EQ(list.at(0).key, QString(QChar(0x1E)) + "XML" + QChar(0x1E) + "<network comment=\"c\"><row/></network>");
    EXPECT_EQ(list.at(0).key, list.at(1).key);
    EXPECT_NE(list.at(1).key, list.at(2).key);

    QDomDocument noProgram;
    // Here the network sits directly under root; without an ldprogram element around it, it is not
    // picked up.
    ASSERT_TRUE(noProgram.setContent(QStringLiteral("<root><network network=\"Network_1\"/></root>")));
    EXPECT_TRUE(backupNetworkItems(noProgram, nullptr, nullptr).isEmpty());
}

TEST_F(NetworkComparison, ReviewNetworksLoadReadOnlyAndAreNoLiveNetworks)
{
    ProgramEditorFrame *block = ladderBlock("Motor");
    ldeditsForm *editor = ladderOf(block);
    setRung(editor, 0, "X1", "Y1");
    const QList<NetworkItem> live = currentNetworkItems(editor);
    ASSERT_FALSE(live.isEmpty());

    const QList<ReviewNetwork> review{{"__ai_before_Network_1", live.at(0).xml, "Network_1 \u2014 before", Qt::red},
                                      {"__ai_after_Network_1", "<network", "broken", Qt::green},
                                      {"__ai_after_Network_2", live.at(0).xml, "Network_2 \u2014 added", Qt::green}};
    // The middle entry is cut-off XML. It is skipped and makes the call return false, yet the
    // entries around it are still loaded behind the live networks.
    EXPECT_FALSE(editor->loadReviewNetworks(review));
    const QList<LDEditbaseForm *> networks = editor->networkList();
    ASSERT_EQ(networks.size(), live.size() + 2);
    EXPECT_EQ(networks.at(live.size())->networkLabel(), "__ai_before_Network_1");
    EXPECT_EQ(networks.last()->networkLabel(), "__ai_after_Network_2");
    EXPECT_TRUE(networks.last()->isReviewReadOnly());
    EXPECT_TRUE(networks.last()->isEditingBlocked());
    // The review networks are left out of what the comparison takes from the editor.
    EXPECT_EQ(currentNetworkItems(editor).size(), live.size());
}
