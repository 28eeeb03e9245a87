/*
 * Drives a hardware proposal from the first request to the installed modules, through propose,
 * pulse wizard, second propose, review dialog and confirm. The fixture holds what one step hands
 * to the next: the arguments, the proposal answered to them and the open review. A test therefore
 * fills arguments and proposal, by the wizard helper or by hand, before it opens the review, and
 * opens the review before it builds a confirm document. The checks turn on one rule: a confirm
 * document changes the frame after acceptReviewedConfirm has received it, and otherwise comes back
 * with review_required. A derived fixture repeats the round through the project's tool path with
 * JSON text.
 */
#include <hardware/wizard/PulsePortAllocation.h>
#include <hardware/wizard/PulseWizardDialog.h>
#include <hardware/wizard/PulseWizardOps.h>
#include <hardware/frame/HardwareFrames.h>
#include <hardware/frame/Hardwareconfig.h>
#include <hardware/ops/HardwareConfigDocument.h>
#include <hardware/ops/HardwareAiWrite.h>
#include <hardware/ops/HardwareConfigOps.h>
#include <hardware/ops/VariableEntries.h>
#include <hardware/proposal/dialog/HardwareConfigProposalDialog.h>
#include <hardware/proposal/dialog/ProposalChannels.h>
#include <hardware/proposal/dialog/tests/ReviewTestSupport.h>
#include <hardware/tree/HSCForm.h>
#include <hardware/tree/HSPulseForm.h>
#include <project/PLC_Project.h>
#include <project/ProjectToolPaths.h>
#include <variables/frames/Var_formForm.h>
#include <variables/frames/VariableFrames.h>
#include <project/tests/ProjectFixture.h>

#include <PrintQt.h>

#include <QComboBox>
#include <QGroupBox>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// Serves the failure messages. A value that is neither object nor array prints as [], because
// toArray() gives an empty array for it.
QString compact(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
}

// findChild searches the whole subtree, not just direct children, and gives null when no T carries
// the name.
template <typename T> T *child(const QObject *parent, const char *name)
{
    return parent->findChild<T *>(QString::fromLatin1(name));
}

// Runs a modal dialog; the action, queued before, ends it.
int run(QDialog *dialog, const std::function<void()> &action)
{
    // exec() blocks, so the action has to be queued first; the zero timer fires once the dialog's
    // own event loop runs. With the dialog as context the action is dropped if the dialog is
    // destroyed earlier.
    QTimer::singleShot(0, dialog, action);
    return dialog->exec();
}

// A missing selector yields a readable text such as "no selector dir_out" rather than an empty
// string, so a failed comparison names the role that was not found.
QString pinText(const QList<QComboBox *> &combos, const QString &role)
{
    for (QComboBox *combo : combos) {
        if (combo && combo->objectName() == role)
            return combo->currentText();
    }
    return QStringLiteral("no selector ") + role;
}

// The assistant's review round on a new QV110 project: propose, pulse wizard, propose again,
// the review dialog and the confirm the agent's hook builds from the dialog.
class AiReviewRoad : public ProjectFixture
{
protected:
    // The hardware frames are installed before the PLC is added, since the lookup right after it
    // expects a Hardwareconfig to be there. qobject_cast turns a frame of another class into null,
    // which the assertion catches.
    void SetUp() override
    {
        installHardwareFrames();
        ProjectFixture::SetUp();
        plc = addPlc(*project, "PLC_0");
        frame = qobject_cast<Hardwareconfig *>(plc->findSimpleFrame("Hardwareconfig"));
        ASSERT_NE(frame, nullptr);
        frame->resize(1100, 600);
        frame->show();
        // Baseline for every later check that a proposal or an unaccepted confirm left the slots
        // alone.
        layoutBefore = frame->slotLayoutJson();
    }
    void TearDown() override
    {
        // The dialog was built with pointers to the PLC and the frame, so it is destroyed before
        // the base fixture tears down.
        review.reset();
        ProjectFixture::TearDown();
        // The factory is registered on the class, not on this project, and would otherwise stay in
        // place for the tests that follow.
        PLC_Project::setStandardFrameFactory("Hardwareconfig", nullptr);
    }

    // Propose, the wizard with a chosen pulse output on axis 1, and the proposal written again with its result.
    void proposeThroughTheWizard()
    {
        // Two do_pulse points become two axis tabs and one di_hsc point one counter; the 28 plain
        // inputs are left for the module planning.
        const QJsonObject request{{"mode", "propose"},
                                  {"requirements", QJsonArray{QJsonObject{{"io_kind", "do_pulse"}, {"points", 2}},
                                                              QJsonObject{{"io_kind", "di_hsc"}, {"points", 1}},
                                                              QJsonObject{{"io_kind", "di"}, {"points", 28}}}}};
        const QJsonObject first = HardwareConfigOps::write(frame, request);
        ASSERT_TRUE(first["ok"].toBool()) << compact(first).toStdString();
        ASSERT_TRUE(proposalNeedsPulseWizard(request));
        QString error;
        ASSERT_TRUE(checkPulseProposal(request, frame, &error)) << error.toStdString();

        // The wizard lives on the stack, so its result is copied into arguments before this
        // function ends.
        PulseWizardDialog wizard(request, frame);
        QTabWidget *axes = wizard.axisTabWidget();
        ASSERT_NE(axes, nullptr);
        ASSERT_EQ(axes->count(), 2);
        // Only the first tab gets an explicit pulse port. The second is left as it opened, which
        // lets the test see that the choice on one axis does not move the other.
        auto *pulseOut = child<QComboBox>(axes->widget(0), "pulse_out");
        ASSERT_NE(pulseOut, nullptr);
        const int y2 = pulseOut->findText("Y2");
        // findText gives -1 when the port is not offered, and setCurrentIndex(-1) would silently
        // clear the selection.
        ASSERT_GE(y2, 0);
        pulseOut->setCurrentIndex(y2);
        auto *direction = child<QGroupBox>(axes->widget(1), "dir_outGroup");
        ASSERT_NE(direction, nullptr);
        // Ticking the group asks for a direction output without naming a port, so the tests read
        // the assigned port from the result instead of expecting a fixed one.
        direction->setChecked(true);
        // 1 is QDialog::Accepted. Capturing by reference is fine here because run() returns only
        // after the dialog has ended.
        ASSERT_EQ(run(&wizard, [&] { child<QPushButton>(&wizard, "pulseWizardOkButton")->click(); }), 1);
        arguments = wizard.acceptedResult();
        ASSERT_TRUE(arguments.contains("pulse_wizard")) << compact(arguments).toStdString();
        EXPECT_FALSE(proposalNeedsPulseWizard(arguments));
        // The pulse and counter demands have moved into pulse_wizard, and only the 28 plain inputs
        // remain as requirements. The object is built inside parentheses because the preprocessor
        // would split bare braces at their commas.
        EXPECT_EQ(arguments["requirements"].toArray(), QJsonArray{QJsonObject({{"io_kind", "di"}, {"points", 28}})});

        proposal = HardwareConfigOps::write(frame, arguments);
        ASSERT_TRUE(proposal["ok"].toBool()) << compact(proposal).toStdString();
        // The second proposal has to hand the wizard's choices on unchanged, since the review is
        // opened from it.
        EXPECT_EQ(proposal["pulse_wizard"], arguments["pulse_wizard"]);
        EXPECT_EQ(frame->slotLayoutJson(), layoutBefore) << "a proposal changes nothing";
    }

    // The review dialog as the agent's proposal service opens it.
    HardwareConfigProposalDialog *openReview()
    {
        // The new dialog is constructed before the assignment deletes the previous one, so tree
        // items and buttons taken from an earlier review are invalid afterwards. The slot limit
        // comes from the proposal when it states one, otherwise from the frame.
        review = std::make_unique<HardwareConfigProposalDialog>(
            plc, frame, proposal["existing_slots"].toArray(), proposedSlotModules(proposal["proposed_slot_changes"].toArray()),
            proposal.contains("max_slots") ? proposal["max_slots"].toInt() : frame->maxSlots(),
            proposal["satisfied_by_existing"].toArray(), proposal["requirement_mappings"].toArray(),
            proposal["skipped_requirements"].toArray(), nullptr, arguments, proposal);
        return review.get();
    }

    // The confirm document the agent's hook writes from an accepted review.
    QJsonObject confirmDocument() const
    {
        // Starting from the arguments keeps each field that is not replaced below, so the order
        // matters: insert() overwrites a key that is already there.
        QJsonObject document = arguments;
        document.insert("mode", "confirm");
        document.insert("slots", proposedSlotModules(review->proposedSlots()));
        // A confirm names the slots to install, so the demand fields are dropped. The requirements
        // return below as io_requirements, which is why that step reads arguments and not
        // document.
        document.remove("requirements");
        document.remove("modules");
        const QJsonArray skipped = proposal["skipped_requirements"].toArray();
        if (!skipped.isEmpty())
            document.insert("skipped_requirements", skipped);
        // The acknowledgement goes in only when the user went on despite open issues; a review
        // without issues must not claim one.
        if (review->continuedAnyway()) {
            document.insert("user_ack_partial_allocation", true);
            if (!review->issueSummary().isEmpty())
                document.insert("partial_allocation_report", review->issueSummary());
        }
        // The review's wizard settings win over the copy that came with the arguments; an empty
        // set leaves that copy in place.
        if (!review->pulseWizard().isEmpty())
            document.insert("pulse_wizard", review->pulseWizard());
        if (!arguments["requirements"].toArray().isEmpty())
            document.insert("io_requirements", arguments["requirements"]);
        // The review's mappings come first because they can differ from the proposal after edits.
        // The proposal's own serve as fallback when the review reports none.
        QJsonArray mappings = review->requirementMappings();
        if (mappings.isEmpty())
            mappings = proposal["requirement_mappings"].toArray();
        if (!mappings.isEmpty())
            document.insert("requirement_mappings", mappings);
        // This replaces any user-variables taken over from the arguments. With neither mappings
        // nor review variables, the arguments' entry stays as it was.
        if (!mappings.isEmpty() || !review->userVariables().isEmpty())
            document.insert("user-variables", variablesFromBindings(mappings, review->userVariables(), arguments));
        return document;
    }

    QTreeWidget *tree() const { return child<QTreeWidget>(review.get(), "slotTree"); }
    // A failed assertion here leaves only this function, not the calling test.
    void click(const char *name) const
    {
        QPushButton *button = child<QPushButton>(review.get(), name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    // Plain pointers that the fixture never deletes; both are set in SetUp.
    PLC_Project *plc = nullptr;
    Hardwareconfig *frame = nullptr;
    QJsonObject layoutBefore;
    // The request after the wizard, or as a test wrote it. Both the proposal and the confirm
    // document are built on it.
    QJsonObject arguments;
    // The answer to the latest propose that a test wants reviewed; openReview and confirmDocument
    // read it.
    QJsonObject proposal;
    // Null until openReview. It stays alive after exec() has returned, so its slots, mappings and
    // feedback can still be read once the user has closed it.
    std::unique_ptr<HardwareConfigProposalDialog> review;
};

} // namespace

// The accepted path, with an edit on the way: one module is deleted, a new input brings it back by
// replanning, and the confirmed frame must match what the review showed.
TEST_F(AiReviewRoad, ProposeWizardReviewEditAndConfirm)
{
    // A fatal assertion inside the helper only returns from the helper; this macro makes it end
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(proposeThroughTheWizard());
    const QJsonObject wizard = arguments["pulse_wizard"].toObject();
    const QJsonArray outputs = wizard["hsp_outputs"].toArray();
    ASSERT_EQ(outputs.size(), 2);
    EXPECT_EQ(outputs[0]["pulse_out"]["port_label"], "Y2");
    EXPECT_EQ(outputs[1]["pulse_out"]["port_label"], "Y1") << "the second axis keeps the port it opened with";
    EXPECT_TRUE(outputs[1]["dir_out"]["enabled"].toBool());
    // Which port is picked is not fixed here. The value is kept and compared with the review's
    // rows and with the installed axis frame below.
    const QString direction = outputs[1]["dir_out"]["port_label"].toString();
    EXPECT_FALSE(direction.isEmpty()) << "the system picked the direction port";
    const QJsonArray counters = wizard["hsc_inputs"].toArray();
    ASSERT_EQ(counters.size(), 1);
    const QString clock = counters[0]["clock_generator_input"]["port_label"].toString();
    EXPECT_FALSE(clock.isEmpty());

    // The review shows the CPU with the wizard's ports and the planned input module.
    openReview();
    EXPECT_EQ(topTexts(tree()), QStringList({"Slot 0 — QV110 (Installed)", "Slot 1 — QV-16DI (Proposed)"}));
    QTreeWidgetItem *cpu = topItem(tree(), "Slot 0");
    QStringList reserved = rowsNamed(cpu, "(Pulse Wizard)");
    // Rows come in channel order, so both lists are sorted before they are compared. Four ports
    // are expected: two pulse outputs, one direction output and one clock input.
    reserved.sort();
    QStringList expected{"Y2", "Y1", direction, clock};
    expected.sort();
    EXPECT_EQ(reserved, expected);
    for (const QTreeWidgetItem *row : channelRowsNamed(cpu, "(Pulse Wizard)"))
        EXPECT_EQ(row->background(0).color(), QColor(255, 255, 200)) << row->text(0).toStdString();

    // The user deletes the planned module: its inputs are left without a channel.
    tree()->setCurrentItem(topItem(tree(), "Slot 1"));
    click("deleteSlotButton");
    EXPECT_TRUE(review->proposedSlotChanges().isEmpty());
    // Of the 28 inputs, 15 keep a channel without the module and 13 lose theirs.
    EXPECT_EQ(review->unsupportedAssignments().size(), 13);
    EXPECT_EQ(topTexts(tree()).last(), "Unassigned Slot");

    // An added input plans again after the batching period, with a module for every input.
    auto *timer = child<QTimer>(review.get(), "replanTimer");
    // The spy is attached before the click, so the timeout cannot be missed. The timer fires only
    // while events are processed, which waitFor takes care of.
    QSignalSpy replans(timer, &QTimer::timeout);
    click("addHardwareVariableButton");
    ASSERT_TRUE(waitFor([&] { return replans.count() == 1; }));
    // The 13 inputs without a channel and the added one make 14, and a single QV-16DI in slot 1 is
    // expected to take them again.
    EXPECT_EQ(review->proposedSlotChanges(), QJsonArray{QJsonObject({{"slot", 1}, {"module", "QV-16DI"}})});
    EXPECT_TRUE(review->unsupportedAssignments().isEmpty());
    EXPECT_EQ(topTexts(tree()), QStringList({"Slot 0 — QV110 (Installed)", "Slot 1 — QV-16DI (Proposed)"}));
    const QJsonObject added = review->currentMappings().last().toObject();
    EXPECT_EQ(added["var_name"], "DI_1");
    EXPECT_EQ(added["slot"].toInt(), 1);

    ASSERT_EQ(run(review.get(), [this] { click("confirmButton"); }), 1);
    // Nothing was left unassigned at the confirm, so the document carries no acknowledgement of a
    // partial allocation.
    EXPECT_FALSE(review->continuedAnyway());

    // The accepted review authorises the agent's confirm once.
    const QJsonObject document = confirmDocument();
    // The acceptance is given for this very document, so it has to be complete before this call
    // and go into the write unaltered.
    HardwareConfigOps::acceptReviewedConfirm(document);
    const QJsonObject confirmed = HardwareConfigOps::write(frame, document);
    ASSERT_TRUE(confirmed["ok"].toBool()) << compact(confirmed).toStdString();
    EXPECT_EQ(frame->moduleNameAtSlot(1), "QV-16DI");
    HSPulseForm *axis1 = frame->findAxisFrame(1);
    HSPulseForm *axis2 = frame->findAxisFrame(2);
    HSCForm *counter = frame->findHscFrame(1);
    // All three are dereferenced below, so the test stops here if one of the frames was not
    // created.
    ASSERT_TRUE(axis1 && axis2 && counter);
    EXPECT_EQ(axis1->name(), "Axis1");
    EXPECT_EQ(axis2->name(), "Axis2");
    EXPECT_EQ(counter->name(), "Hsc1");
    // The pin selectors of the new frames must show the ports chosen in the wizard, not the
    // defaults of a fresh axis or counter.
    EXPECT_EQ(pinText(axis1->pinCombos(), "pulse_out"), "Y2");
    EXPECT_EQ(pinText(axis2->pinCombos(), "pulse_out"), "Y1");
    EXPECT_EQ(pinText(axis2->pinCombos(), "dir_out"), direction);
    EXPECT_EQ(pinText(counter->pinCombos(), "clock_generator_input"), clock);
    EXPECT_TRUE(frame->checkPinUsage().isEmpty()) << "no pin conflict";

    QMap<QString, QString> addresses;
    QStringList references;
    // Axis and counter references are collected by name only; the other variables are expected to
    // have a channel address.
    for (const QJsonValue &value : confirmed["user-variables"].toArray()) {
        const QJsonObject variable = value.toObject();
        if (variable["type"] == "AXIS_REF" || variable["type"] == "HSC_REF")
            references << variable["name"].toString();
        else
            addresses.insert(variable["name"].toString(), variable["at"].toString());
    }
    EXPECT_EQ(references, QStringList({"Axis1", "Axis2", "Hsc1"}));
    // 28 requested inputs plus the added DI_1 make 29. The map is keyed by name, so a repeated
    // name would also lower the count.
    ASSERT_EQ(addresses.size(), 29) << compact(confirmed["user-variables"]).toStdString();
    EXPECT_TRUE(addresses.contains("IO_28") && addresses.contains("DI_1"));
    // The range runs over the map's values. A set drops duplicates, so 29 entries prove that no
    // two inputs share an address.
    const QSet<QString> distinct(addresses.begin(), addresses.end());
    EXPECT_EQ(distinct.size(), 29) << "every input has its own channel";
    for (const QString &port : {QStringLiteral("X000"), QStringLiteral("X0"), clock})
        EXPECT_FALSE(distinct.contains(port)) << port.toStdString();
    for (auto it = addresses.cbegin(); it != addresses.cend(); ++it)
        EXPECT_FALSE(it.value().isEmpty()) << it.key().toStdString();

    // The acceptance was used: the same document again goes back to the review.
    const QJsonObject again = HardwareConfigOps::write(frame, document);
    // The repeated write is answered with a request for review, not with an installed layout.
    EXPECT_TRUE(again["review_required"].toBool()) << compact(again).toStdString();
}

// Takes every way out of the review except the confirm. In each case the confirm document is still
// built and written, to show that the document alone does not open the frame.
TEST_F(AiReviewRoad, CancelOrRefineLeavesTheFrameAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(proposeThroughTheWizard());
    const QJsonArray rowsBefore = frame->ioChannelRows();

    openReview();
    // 0 is QDialog::Rejected.
    EXPECT_EQ(run(review.get(), [this] { click("cancelButton"); }), 0);
    // The document can be complete even after a cancel; what is missing is the call to
    // acceptReviewedConfirm.
    const QJsonObject refused = HardwareConfigOps::write(frame, confirmDocument());
    EXPECT_TRUE(refused["review_required"].toBool()) << compact(refused).toStdString();
    // Escape and the window's close button end the review the same way.
    for (const std::function<void(QDialog *)> &end :
         {std::function<void(QDialog *)>([](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); }),
          std::function<void(QDialog *)>([](QDialog *d) { d->close(); })}) {
        // Each ending gets a fresh dialog, so the document written below comes from the review
        // that was just closed.
        openReview();
        EXPECT_EQ(run(review.get(), [&] { end(review.get()); }), 0);
        EXPECT_TRUE(HardwareConfigOps::write(frame, confirmDocument())["review_required"].toBool());
    }
    EXPECT_EQ(frame->slotLayoutJson(), layoutBefore);
    EXPECT_EQ(frame->ioChannelRows(), rowsBefore);
    // The arguments describe two axes and a counter, but their frames may appear only with an
    // accepted confirm.
    EXPECT_TRUE(frame->axisFrames().isEmpty());
    EXPECT_TRUE(frame->counterFrames().isEmpty());

    openReview();
    // The blanks and the line break around the text check that feedbackText() returns it trimmed.
    child<QPlainTextEdit>(review.get(), "feedbackEdit")->setPlainText("  Use two QV-8DI8DO instead \n");
    // 2 is a result of its own beside Accepted (1) and Rejected (0), so a caller can tell refining
    // from cancelling.
    EXPECT_EQ(run(review.get(), [this] { click("continueRefiningButton"); }), 2);
    EXPECT_EQ(review->feedbackText(), "Use two QV-8DI8DO instead");
    EXPECT_TRUE(review->refineAnalysis().isEmpty());
    EXPECT_TRUE(HardwareConfigOps::write(frame, confirmDocument())["review_required"].toBool());
    EXPECT_EQ(frame->slotLayoutJson(), layoutBefore);
}

namespace {

// The frame's answers as the agent's tools get them: through Framebase, on the frame of the tool path.
class AiHardwareFrame : public AiReviewRoad
{
protected:
    // The writer and the variable frames are registered before the base SetUp adds the PLC;
    // TearDown undoes the steps in reverse order.
    void SetUp() override
    {
        registerHardwareAiWriter();
        installVariableFrames();
        AiReviewRoad::SetUp();
    }
    void TearDown() override
    {
        AiReviewRoad::TearDown();
        uninstallVariableFrames();
        unregisterHardwareAiWriter();
    }
    Framebase *byPath() const
    {
        // An empty string from resolveToolPath means success. EXPECT is used because ASSERT needs
        // a function that returns void.
        ToolPathTarget target;
        EXPECT_EQ(project->resolveToolPath("PLC_0/Hardwareconfig", target), QString());
        return target.frame;
    }
    AiFrameWriteResult write(const QJsonObject &document) const
    {
        // The document is passed as text, so parsing it is part of what is tested.
        return byPath()->aiWriteContent(QString::fromUtf8(QJsonDocument(document).toJson()), AiFrameContext());
    }
};

} // namespace

TEST_F(AiHardwareFrame, ReadProposeAndAConfirmOnlyAfterTheReview)
{
    // Without a rack there is nothing but the slot count.
    Hardwareconfig bare(nullptr);
    // The hints are compared with themselves: their wording is free, while the set of keys and all
    // the other values must match exactly.
    const QJsonObject empty = QJsonDocument::fromJson(bare.aiReadContent(1, 0, {}).content.toUtf8()).object();
    EXPECT_EQ(empty, (QJsonObject{{"content_shape", "json"},
                                  {"content", QJsonObject{{"slots", QJsonArray()}}},
                                  {"catalog", QJsonObject{{"max_slots", 0}}},
                                  {"hints", empty["hints"]}}));

    // The Read envelope written back is its content: pasted Read slots.
    const AiFrameReadResult read = byPath()->aiReadContent(1, 0, {});
    ASSERT_TRUE(read.ok);
    const AiFrameWriteResult pasted = byPath()->aiWriteContent(read.content, {});
    EXPECT_FALSE(pasted.ok);
    EXPECT_EQ(pasted.errorCode, "read_snapshot_forbidden") << qPrintable(pasted.message);

    // Plain inputs need no pulse wizard, so the arguments are written directly. The first demand
    // names its two points, the second leaves 20 unnamed, and HMI_Start is a variable given
    // without an address.
    arguments = QJsonObject{{"requirements", QJsonArray{QJsonObject{{"io_kind", "di"},
                                                                    {"points", 2},
                                                                    {"varName", QJsonArray{QJsonObject{{"name", "DI_Start"}},
                                                                                           QJsonObject{{"name", "DI_Stop"}}}}},
                                                        QJsonObject{{"io_kind", "di"}, {"points", 20}}}},
                            {"user-variables", QJsonArray{QJsonObject{{"name", "HMI_Start"}, {"type", "BOOL"}}}}};
    // A demand without a mode is proposed; nothing changes.
    const AiFrameWriteResult proposed = write(arguments);
    ASSERT_TRUE(proposed.ok) << qPrintable(proposed.message);
    // A proposal counts as a successful write; review_required is what tells the caller that
    // nothing is installed yet.
    EXPECT_TRUE(proposed.data["review_required"].toBool()) << compact(proposed.data).toStdString();
    EXPECT_FALSE(proposed.data.contains("user_var_manifest"));
    EXPECT_EQ(frame->slotLayoutJson(), layoutBefore);

    // The same demand is written past the tool interface, because openReview needs the full
    // proposal with its slots and mappings.
    proposal = HardwareConfigOps::write(frame, arguments);
    ASSERT_TRUE(proposal["ok"].toBool());
    openReview();
    QJsonObject document = confirmDocument();
    // The model's own confirm, in any case, without the user's acceptance.
    document.insert("mode", "CONFIRM");
    // Upper case must not slip past the review check, and the answer is again a request for review
    // rather than an error.
    const AiFrameWriteResult unreviewed = write(document);
    ASSERT_TRUE(unreviewed.ok) << qPrintable(unreviewed.message);
    EXPECT_TRUE(unreviewed.data["review_required"].toBool());
    EXPECT_EQ(frame->slotLayoutJson(), layoutBefore);

    ASSERT_EQ(run(review.get(), [this] { click("confirmButton"); }), 1);
    // Built anew after the acceptance, which also restores the lower-case mode that was
    // overwritten above.
    document = confirmDocument();
    HardwareConfigOps::acceptReviewedConfirm(document);
    const AiFrameWriteResult confirmed = write(document);
    ASSERT_TRUE(confirmed.ok) << qPrintable(confirmed.message);
    EXPECT_FALSE(confirmed.data.contains("review_required"));
    EXPECT_FALSE(frame->moduleNameAtSlot(1).isEmpty()) << "the accepted module is installed";
    EXPECT_FALSE(confirmed.data.contains("user-variables"));
    // Every variable the review placed is in the manifest and in the tab ProcessVars, with its address;
    // what it left without a channel waits for ProcessVars_Soft (the soft rows' own table: ManifestTest).
    const QJsonArray manifest = confirmed.data["user_var_manifest"].toArray();
    ASSERT_FALSE(manifest.isEmpty()) << compact(confirmed.data).toStdString();
    EXPECT_EQ(manifest[0].toObject()["name"], "DI_Start");
    auto *userVars = dynamic_cast<Var_formForm *>(plc->findSimpleFrame("User variable"));
    const QJsonArray tab = userVars->exportTabVarManifest("ProcessVars");
    // Manifest and tab are compared row by row, so the order has to agree as well as the count.
    ASSERT_EQ(tab.size(), manifest.size());
    for (int i = 0; i < tab.size(); ++i) {
        EXPECT_EQ(tab[i].toObject()["at"], manifest[i].toObject()["at"]) << i;
        EXPECT_FALSE(manifest[i].toObject()["at"].toString().isEmpty()) << i;
    }
    if (confirmed.data.contains("pending_soft_vars")) {
        EXPECT_EQ(confirmed.data["pending_soft_vars"].toObject()["tab"], "ProcessVars_Soft");
    }
    // Only the start of the hint is fixed; the text after it may vary.
    EXPECT_TRUE(confirmed.hint.startsWith("[Must continue — channel params round]"));

    // The channel parameter round ends the hardware writes.
    const AiFrameWriteResult parameters = write({{"mode", "set_channel_params"}, {"skip_channel_params", true}, {"groups", QJsonObject()}});
    ASSERT_TRUE(parameters.ok) << qPrintable(parameters.message);
    EXPECT_TRUE(parameters.hint.startsWith("[Must continue — channel params ok]"));
    EXPECT_FALSE(parameters.data.contains("user_var_manifest"));

    EXPECT_EQ(byPath()->aiApplyContentPatch({}, {}).errorCode, "not_writable");
    EXPECT_EQ(byPath()->aiDeleteFrame(nullptr).errorCode, "not_deletable");
    // A blank hint, empty or only spaces, is replaced by the example for the error code. A hint
    // with text wins and comes back trimmed, as " own " becomes "own".
    EXPECT_EQ(hardwareErrorHint("missing_groups", ""), HardwareConfigOps::channelParamsExampleHint());
    EXPECT_EQ(hardwareErrorHint("invalid_requirements", " "), HardwareConfigOps::proposeExampleHint());
    EXPECT_EQ(hardwareErrorHint("missing_groups", " own "), "own");
}
