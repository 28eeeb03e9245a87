// The Remote Variables frame of a PLC on a real two-PLC project with the
// PLC's real address map service: tabs, rows, file form, edits and undo.
#include "VariableFramesFixture.h"

#include <plcmodel/BuildMessage.h>
#include <app/HorizontalTabWidget.h>
#include <hardware/pluginapi/FieldbusServices.h>
#include <hardware/fieldbushost/PLC_MapService.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/Screenshot.h>
#include <ladder/Coil_Element.h>
#include <ladder/Contacts.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/PLC_TypeKind.h>
#include <project/PLC_Project.h>
#include <variables/frames/RemoteVarForm.h>

#include <QComboBox>
#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace K = PLC_TypeKind;

namespace {

// The rows live in plc->remoteVars and the frame shows them as one tab per peer. Tests therefore
// check both sides after an edit, an undo or an open.
class RemoteVariables : public VariableFrames
{
protected:
    void SetUp() override
    {
        VariableFrames::SetUp();
        frame = dynamic_cast<RemoteVarForm *>(plc->findSimpleFrame("Remote Variables"));
        ASSERT_NE(frame, nullptr);
    }
    PLC_Project *addPeer() { return addPlc(*project, "PLC_1"); }
    QStringList tabs() const
    {
        QStringList names;
        for (int i = 0; i < tabPageCount(frame->tabWidget()); ++i)
            names << frame->tabWidget()->tabText(i);
        return names;
    }
    // Feeds the frame the root element of the given text, as if it had been read from a project
    // file. Malformed XML fails the assertion, and open is then not called.
    void openXml(const QString &xml)
    {
        QDomDocument document;
        ASSERT_TRUE(document.setContent(xml));
        QDomElement root = document.documentElement();
        frame->open(root);
    }
    // The returned element is a handle into the caller's document, so that document is passed in
    // and has to stay alive while the element is read or opened again.
    QDomElement saved(QDomDocument &document)
    {
        QDomElement element = document.createElement("workspace_frame");
        document.appendChild(element);
        frame->save(&document, &element);
        return element;
    }
    RemoteVarForm *frame = nullptr;
};

// A PLC whose main program is a real ladder program, so that it builds.
class RemoteVariablesBuilt : public RemoteVariables
{
protected:
    void beforePlc() override { registerLadderEditor(); }
};

} // namespace

// The rows show what the last build found of each peer variable, without reopening the frame.
TEST_F(RemoteVariablesBuilt, ABuildShowsItsAttributesInThePeerTabs)
{
    addPeer();
    frame->addPeerPlc("PLC_1");
    // Changes the variable only; rebuildTabs then brings it into the row. Starting from 2, shown
    // as "Read/Write", proves that the later "Invalid" comes from the build.
    plc->remoteVars[0]->setKind(2);
    frame->rebuildTabs();
    ASSERT_EQ(frame->currentView()->item(0, 2)->text(), "Read/Write");
    auto *ladder = dynamic_cast<ldeditsForm *>(plc->mainFrame()->editor());
    ASSERT_NE(ladder, nullptr);
    auto *contact = new LdCell(0, 0);
    contact->setOperands({"X0"});
    auto *coil = new CoilCell(1, 0);
    coil->setOperands({"Y0"});
    ASSERT_TRUE(ladder->networkList().at(0)->insertCell(contact));
    ASSERT_TRUE(ladder->networkList().at(0)->insertCell(coil));

    // A build that reads no peer variable leaves the row unused.
    ASSERT_EQ(plc->convert(), QString());
    // The ladder uses only X0 and Y0, so the build turns the planted 2 into 255. The row text
    // follows without a call to rebuildTabs here.
    EXPECT_EQ(plc->remoteVars[0]->kind(), 255);
    EXPECT_EQ(frame->currentView()->item(0, 2)->text(), "Invalid");
}

TEST_F(RemoteVariables, PeerTabsRowsAndTheFileForm)
{
    {
        ModalAnswerer answerer;
        // With a single PLC there is no peer to offer, so the call ends in a message box. The
        // answerer closes it and records "title|text"; its block ends before the peer is added.
        frame->addPeerPlc();
        EXPECT_EQ(answerer.texts, QStringList({"Remote Variables|No other PLC in the project."}));
    }
    addPeer();
    frame->addPeerPlc("PLC_1");
    EXPECT_EQ(tabs(), QStringList({"PLC_1"}));
    ASSERT_EQ(plc->remoteVars.size(), 1u);
    // A new peer starts with one row whose operand is empty, so the name is just the peer and the
    // separator.
    EXPECT_EQ(plc->remoteVars[0]->name(), "PLC_1::");
    frame->addPeerPlc("PLC_1");
    EXPECT_EQ(plc->remoteVars.size(), 1u);

    QDomDocument document;
    QDomElement element = saved(document);
    const QDomElement row = element.firstChildElement("tab").firstChildElement("row");
    EXPECT_EQ(row.attribute("peer"), "PLC_1");
    // attribute() also returns an empty text for a missing attribute, so presence has to be
    // checked separately from the value.
    EXPECT_TRUE(row.hasAttribute("operand"));
    EXPECT_EQ(row.attribute("operand"), "");
    // Opening replaces the rows instead of appending to them: the variable count stays at 1.
    frame->open(element);
    EXPECT_EQ(tabs(), QStringList({"PLC_1"}));
    EXPECT_EQ(plc->remoteVars.size(), 1u);

    // The only row deleted removes the tab; undo brings it back.
    frame->currentView()->setCurrentCell(0, 0);
    frame->deleteRow();
    EXPECT_TRUE(tabs().isEmpty());
    frame->remoteUndoStack()->undo();
    EXPECT_EQ(tabs(), QStringList({"PLC_1"}));

    // Normalised numbers, warnings in the build output, case of peers and the older form.
    QStringList output;
    {
        BuildMessageCapture capture(&output, nullptr);
        // In the first tab, D1 has its period 0 raised to 10, its comm_timeout 0 to 500 and its
        // attr 7 turned into 255. D2's period of 2000 also becomes 10, while D3 has no period and
        // takes the tab's 50. The second tab uses the older var entries, three of which give only
        // two variables.
        openXml("<f><tab name=\"PLC_1\" period=\"50\">"
                "<row peer=\"PLC_1\" operand=\"D1\" type=\"5\" period=\"0\" comm_timeout=\"0\" attr=\"7\"/>"
                "<row peer=\"plc_1\" operand=\"D2\" type=\"5\" period=\"2000\"/>"
                "<row operand=\"D3\" type=\"5\" attr=\"1\"/>"
                "</tab><tab name=\"Old\" timeout=\"2\">"
                "<var REMOTE_COL_ADDR=\"Old::D7\"/><var REMOTE_COL_ADDR=\"D8\"/><var REMOTE_COL_ADDR=\"\"/>"
                "</tab></f>");
    }
    ASSERT_EQ(plc->remoteVars.size(), 5u);
    const auto &v = plc->remoteVars;
    EXPECT_EQ(v[0]->period(), 10);
    EXPECT_EQ(v[0]->commTimeout(), 500);
    EXPECT_EQ(v[0]->kind(), 255);
    EXPECT_EQ(v[1]->period(), 10);
    EXPECT_EQ(v[2]->period(), 50);
    EXPECT_EQ(v[2]->kind(), 1);
    // The tab's timeout of 2 reaches the first of its variables and not the second, which stays at
    // 0. Neither entry names a type, and the first one comes out as Word.
    EXPECT_EQ(v[3]->timeout(), 2);
    EXPECT_EQ(v[4]->timeout(), 0);
    EXPECT_EQ(v[3]->typeKind(), K::Word);
    EXPECT_EQ(output.size(), 3);
    EXPECT_TRUE(output.join('\n').contains("PLC_1::D1")) << output.join('\n').toStdString();
    // The warning keeps the peer as spelled in the file, although the row is later saved under
    // "PLC_1".
    EXPECT_TRUE(output.join('\n').contains("plc_1::D2"));
    EXPECT_EQ(tabs(), QStringList({"PLC_1", "Old"}));
    EXPECT_EQ(frame->currentView()->rowCount(), 3);
    EXPECT_EQ(frame->currentView()->item(0, 2)->text(), "Invalid");
    EXPECT_EQ(frame->currentView()->item(2, 2)->text(), "Write");
    saveScreenshot(frame, "screenshots", "remote-variables");

    QDomDocument again;
    element = saved(again);
    const QDomElement firstTab = element.firstChildElement("tab");
    // The period is written per row and no longer on the tab, so the 50 that D3 inherited is now
    // stored in its own row.
    EXPECT_FALSE(firstTab.hasAttribute("period"));
    QStringList peers;
    for (QDomElement r = firstTab.firstChildElement("row"); !r.isNull(); r = r.nextSiblingElement("row"))
        peers << r.attribute("peer") + "/" + r.attribute("period");
    EXPECT_EQ(peers, QStringList({"PLC_1/10", "PLC_1/10", "PLC_1/50"}));
}

TEST_F(RemoteVariables, EditsReserveAddressesAndUndoAsSnapshots)
{
    PLC_Project *peer = addPeer();
    auto level = std::make_shared<PLC_Var>(peer, "Level", PLC_DataType(K::Dint));
    level->setAddress("D40");
    peer->globalVars.push_back(level);
    frame->addPeerPlc("PLC_1");
    RemoteVarTreeView *view = frame->currentView();
    ASSERT_NE(view, nullptr);

    // Setting the item text runs the same handling as typing in the cell. The member part is cut
    // off, the type Dint comes from the peer's variable, and the local address becomes D5000, not
    // the peer's own D40.
    view->item(0, 0)->setText("Level.member[2]");
    EXPECT_EQ(view->item(0, 0)->text(), "Level");
    EXPECT_EQ(plc->remoteVars[0]->name(), "PLC_1::Level");
    EXPECT_EQ(plc->remoteVars[0]->typeKind(), K::Dint);
    EXPECT_EQ(view->item(0, 3)->text(), "D5000");
    auto *type = qobject_cast<QComboBox *>(view->cellWidget(0, 1));
    EXPECT_EQ(type->currentData().toInt(), K::Dint);

    // A duplicate in the same peer is refused and pushes nothing.
    frame->addRow();
    // The view is fetched again after the frame has changed its rows, so that no pointer from
    // before addRow is used.
    view = frame->currentView();
    ASSERT_EQ(view->rowCount(), 2);
    // Counted after addRow, so that only a step pushed by the refused edit could change the
    // number.
    const int steps = frame->remoteUndoStack()->count();
    {
        ModalAnswerer answerer;
        // Differs from "Level" only in case and still counts as a duplicate. The message quotes
        // the typed text, and the cell goes back to empty.
        view->item(1, 0)->setText("LEVEL");
        EXPECT_EQ(answerer.texts, QStringList({"Remote Variables|Peer variable LEVEL is already in this table."}));
    }
    EXPECT_EQ(view->item(1, 0)->text(), "");
    EXPECT_EQ(frame->remoteUndoStack()->count(), steps);

    // Clearing the peer variable releases the local address.
    view->item(0, 0)->setText("");
    EXPECT_EQ(view->item(0, 3)->text(), "");
    // The map service keys its bindings in upper case, so the search is for "LEVEL" although the
    // variable is called "Level".
    for (const FieldbusMapAllocatedBinding &b : plc->mapService()->bindings())
        EXPECT_NE(b.bindingKey, "LEVEL");
    // One undo has to bring back the name, the address D5000 and also its reservation in the map
    // service; otherwise the row would show an address that is no longer held.
    frame->remoteUndoStack()->undo();
    EXPECT_EQ(plc->remoteVars[0]->name(), "PLC_1::Level");
    EXPECT_EQ(plc->remoteVars[0]->address(), "D5000");
    bool bound = false;
    for (const FieldbusMapAllocatedBinding &b : plc->mapService()->bindings())
        bound = bound || b.bindingKey == "LEVEL";
    EXPECT_TRUE(bound);

    // The search finds rows by peer variable, address or comment.
    frame->searchField()->setText("d50");
    EXPECT_EQ(frame->searchCount()->text(), "1 of 1");
    frame->searchField()->setText("nothing");
    EXPECT_EQ(frame->searchCount()->text(), "0 of 0");
    EXPECT_TRUE(frame->searchField()->property("st_notfound").toBool());

    // A build's attributes show without reopening.
    plc->remoteVars[0]->setKind(2);
    frame->rebuildTabs();
    EXPECT_EQ(frame->currentView()->item(0, 2)->text(), "Read/Write");

    // At most 100 steps are kept.
    auto *period = qobject_cast<QSpinBox *>(frame->currentView()->cellWidget(0, 4));
    // The values alternate between 30 and 20 because a spin box signals only a real change;
    // repeating one value would push no further steps. 101 edits on top of the earlier ones go
    // past the limit.
    for (int i = 0; i < 101; ++i) {
        // Fetched anew in each round, since an edit may rebuild the rows and replace their cell
        // widgets.
        period = qobject_cast<QSpinBox *>(frame->currentView()->cellWidget(0, 4));
        period->setValue(i % 2 ? 20 : 30);
    }
    EXPECT_EQ(frame->remoteUndoStack()->count(), 100);
}
