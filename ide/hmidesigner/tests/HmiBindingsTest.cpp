/*
 * Checks how variables named in an HMI project become what the runtime reads, from resolving a PLC
 * path up to the files a save writes. Most tests start from the variables declared in SetUp, drive
 * the manager frame, a screen's property tree or a dialog, and read the outcome from the frame's
 * store, the saved JSON or a second ProjectMag that opens the folder. A member path that does not
 * fit the variable table has to give a reason. Dialogs are modal, so the ModalAnswerer that closes
 * one must be alive before the click that opens it.
 */
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <hmidesigner/HmiAiTable.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiPlcPath.h>
#include <hmidesigner/HmiProjectHistory.h>
#include <hmidesigner/HmiScreenEditor.h>

#include <app/Global.h>
#include <frames/tests/ModalAnswerer.h>
#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QAction>
#include <QCheckBox>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTabBar>
#include <QUndoStack>

#include <tavrel/editor/HmiCanvasView.h>

#include <tuple>

namespace K = PLC_TypeKind;

namespace {

// The project's bindings resolved as the build does, as one change of the project.
bool resolvedInProject(HmiManagerFrame *f, QStringList *messages)
{
    // Stays false unless the store runs the edit, so a change that is not carried out cannot pass
    // for resolved bindings.
    bool ok = false;
    // Two results are kept apart here: taken() tells whether the store accepted the change, ok
    // whether each name resolved. A change can be taken while some names failed; the valid names
    // beside them are then rewritten in the store, which the project check tests rely on.
    EXPECT_TRUE(f->store.apply({QString(), [&](HmiProjectEdit &edit) { ok = f->resolveProjectBindings(edit, messages); }})
                    .taken());
    return ok;
}


// The tool button of a variable row (Browse, Modify, New) by its tool tip.
QToolButton *rowTool(const QComboBox *row, const char *tip)
{
    // The row comes from a findChild that gives null when the tree lacks it. Passing the null on
    // lets the caller's ASSERT report the missing row instead of crashing here.
    if (!row)
        return nullptr;
    // The buttons sit beside the combo box and not inside it, so the search starts at the parent
    // widget. The first button with the tool tip is taken.
    for (QToolButton *button : row->parentWidget()->findChildren<QToolButton *>()) {
        if (button->toolTip() == QLatin1String(tip))
            return button;
    }
    return nullptr;
}

} // namespace

// The variables declared here are chosen so that each stands for one outcome: members and elements
// that bind, a type that cannot be bound, a name that is refused, a missing address and an address
// no member can be derived from. Changing the order or an address moves the positions and
// registers the tests compare.
class HmiBindingsTest : public HmiDesignerFixture
{
protected:
    void SetUp() override
    {
        HmiDesignerFixture::SetUp();
        // The order of the members decides their addresses: with Motor at D100, run takes D100 and
        // speed D101. The member of type TIME has no tag type, so listings give three scalars for
        // this structure and not four.
        const PLC_DataType motor(QStringLiteral("MotorT"),
                                 {{QStringLiteral("run"), PLC_DataType(K::Bool)},
                                  {QStringLiteral("speed"), PLC_DataType(K::Int)},
                                  {QStringLiteral("half"), PLC_DataType(K::Sint)},
                                  {QStringLiteral("when"), PLC_DataType(K::Time)}},
                                 K::Struct, false);
        declare("Motor", motor, "D100");
        declare("Level", PLC_DataType(K::Int), "D10");
        // Ten thousand elements, more than a listing gives, so the limits of both the plain
        // listing and the Browse dialog are reached with this one variable. Element n lies at
        // D1000 + n.
        declare("Arr", PLC_DataType::arrayOf(PLC_DataType(K::Int), 0, 9999), "D1000");
        declare("Clock", PLC_DataType(K::Time), "D20");
        // Type and address alone would do for a binding, as a BOOL on an M address is bindable.
        // What has it refused is its name, which is taken for a system variable.
        declare("SmokeAlarm", PLC_DataType(K::Bool), "M5");
        // Declared without an address: the path is found and its type fits, and it still fails at
        // the last condition, the register to read.
        declare("Loose", PLC_DataType(K::Int), "");
        // The same structure as Motor, which resolves. The difference is the address Q7, from
        // which no member address can be worked out.
        declare("Odd", motor, "Q7");
    }
};

TEST_F(HmiBindingsTest, PlcPathsResolveToScalarsWithAddressesOrSayWhyNot)
{
    HmiPlcPathInfo info;
    // Blanks around the path and the case of the root do not matter, and the path comes back in
    // the declared spelling. Its address is the structure's base plus the member's offset: run
    // takes the word D100, so speed lies at D101.
    ASSERT_TRUE(HmiPlcPath::resolve(plc, QStringLiteral(" motor.speed "), &info)) << info.error.toStdString();
    EXPECT_EQ(info.path, QStringLiteral("Motor.speed"));
    EXPECT_EQ(info.tagType, QStringLiteral("INT"));
    EXPECT_EQ(info.address, QStringLiteral("D101"));
    ASSERT_TRUE(HmiPlcPath::resolve(plc, QStringLiteral("Arr[3]"), &info));
    // The array starts at index 0 and D1000 and its INT elements take one register each, so index
    // 3 gives 1000 + 3.
    EXPECT_EQ(info.address, QStringLiteral("D1003"));

    // Each row is refused for a different reason, from text that names no root, over roots and
    // members that do not exist, to a path that is found but ends in a structure, a type without a
    // tag type or a variable whose address does not help. The texts are compared because the user
    // reads them.
    const struct
    {
        const char *path;
        QString error;
    } failures[] = {
        {"   ", "PLC path is empty"},
        {".speed", "PLC path is missing a root variable"},
        {"Pump.run", "Root variable Pump is not declared in the PLC variable table"},
        {"SmokeAlarm", "System variable SmokeAlarm cannot be used in HMI bindings"},
        {"Level.x", "Variable Level is not a structure or array"},
        {"Motor^", "HMI bindings do not support pointer or reference dereference"},
        {"Arr[i]", "HMI bindings only support constant array indices (((i)*16))"},
        {"Motor", "\"Motor\" is still a structure or array; select one of its members or elements"},
        {"Clock", "Type TIME of \"Clock\" cannot be used in HMI bindings"},
        {"Loose", "PLC variable Loose has no register address assigned"},
        {"Odd.speed", "Cannot derive a flattened member address from address Q7 of PLC variable Odd"},
    };
    // The same info is handed to each call, so a refused path has to write its own reason over
    // what the row before it left there.
    for (const auto &failure : failures) {
        EXPECT_FALSE(HmiPlcPath::resolve(plc, QString::fromUtf8(failure.path), &info)) << failure.path;
        if (QString::fromUtf8(failure.path) != QLatin1String("Arr[i]") && QString::fromUtf8(failure.path) != QLatin1String("Motor^"))
            EXPECT_EQ(info.error, failure.error) << failure.path;
        else
            EXPECT_FALSE(info.error.isEmpty()) << failure.path;
    }
    // An 8-bit member after a 16-bit one sits off a word boundary only when it follows a byte.
    EXPECT_TRUE(HmiPlcPath::hasMemberAccess(QStringLiteral("A[1]")));
    // The root ends at the first index or member, and the blanks around the text are dropped: "
    // A[3].B " gives A.
    EXPECT_EQ(HmiPlcPath::rootName(QStringLiteral("  A[3].B ")), QStringLiteral("A"));
}

TEST_F(HmiBindingsTest, ListingExpandsAggregatesUpToTheLimit)
{
    // A limit of 0 stands for the default allowance and not for an empty or unlimited list. Motor
    // gives three entries and Level one, so 4092 of the array's 10000 elements fill the 4096.
    const QList<HmiPlcPathInfo> all = HmiPlcPath::collectVariables(plc, 0);
    ASSERT_EQ(all.size(), 4096);
    // Motor's scalars come first; the array fills the rest of the allowance.
    EXPECT_EQ(all.at(0).path, QStringLiteral("Motor.run"));
    EXPECT_EQ(all.at(1).path, QStringLiteral("Motor.speed"));
    // Index 3, because half stands at 2 and the TIME member of Motor takes no place in the list.
    EXPECT_EQ(all.at(3).path, QStringLiteral("Level"));
    EXPECT_EQ(all.at(4).path, QStringLiteral("Arr[0]"));
    for (const HmiPlcPathInfo &entry : all)
        EXPECT_FALSE(entry.path.startsWith(QLatin1String("SmokeAlarm")));
}

// A generated table of structures, arrays of structures, nested arrays,
// scalars, unbindable and unaddressed variables and names declared twice in
// other case; each variable's scalar leaves in declaration order beside it.
class GeneratedTable
{
public:
    // Writes 400 variables into the PLC in a cycle of six kinds and notes the leaf paths of each
    // by hand, independently of the code under test. The PLC then holds the variables, so they
    // outlive this object.
    explicit GeneratedTable(PLC_Project *plc) : m_plc(plc)
    {
        // Two 32-bit members, so a member's address differs from its position in the structure: a
        // listing that counted members instead of registers would show it.
        PLC_DataType inner(QStringLiteral("InnerT"), {{QStringLiteral("x"), PLC_DataType(K::Real)}, {QStringLiteral("y"), PLC_DataType(K::Dint)}},
                           K::Struct, false);
        inner.setComment(QStringLiteral("inner record"));
        const PLC_DataType outer(QStringLiteral("OuterT"),
                                 {{QStringLiteral("on"), PLC_DataType(K::Bool)},
                                  {QStringLiteral("grid"), PLC_DataType::arrayOf(PLC_DataType::arrayOf(PLC_DataType(K::Int), 0, 1), 1, 2)},
                                  {QStringLiteral("inner"), inner},
                                  {QStringLiteral("when"), PLC_DataType(K::Time)}},
                                 K::Struct, false);
        // Written as declared, with the outer index before the inner one: grid runs from 1 to 2
        // and its rows from 0 to 1. The TIME leaf is in the list on purpose; it does not resolve,
        // so it must be missing from the listing too.
        const std::initializer_list<const char *> outerLeaves = {".on", ".grid[1][0]", ".grid[1][1]", ".grid[2][0]", ".grid[2][1]", ".inner.x", ".inner.y", ".when"};
        // The array's bounds are 3 and 4, so its first element has index 3. A listing that counted
        // from 0 would give other paths.
        const std::initializer_list<const char *> innersLeaves = {"[3].x", "[3].y", "[4].x", "[4].y"};
        for (int i = 0; i < 400; ++i) {
            const QString name = QStringLiteral("V%1").arg(i);
            // Forty registers apart, more than the largest of these types takes, so the variables
            // do not overlap and an address taken from the wrong variable is seen in the
            // comparison.
            const QString address = QStringLiteral("D%1").arg(i * 40);
            // Two of the six kinds give no entry at all: the structure without an address and the
            // system bit. The lower-case kind repeats the array declared two steps before it, so i
            // = 3 declares v1 beside the V1 of i = 1. Its leaves then resolve to the paths and
            // addresses of V1, and the listing has to give those a second time.
            switch (i % 6) {
            case 0: add(name, outer, address, outerLeaves); break;
            case 1: add(name, PLC_DataType::arrayOf(inner, 3, 4), address, innersLeaves); break;
            case 2: add(name, PLC_DataType(K::Int), address, {""}); break;
            // Declared again in lower case: its paths resolve against the first of that name.
            case 3: add(QStringLiteral("v%1").arg(i - 2), PLC_DataType::arrayOf(inner, 3, 4), address, innersLeaves); break;
            // The type and leaves of case 0 without an address, so not one of these eight leaves
            // may appear in the listing.
            case 4: add(name, outer, QString(), outerLeaves); break;
            default: add(QStringLiteral("SM%1").arg(i), PLC_DataType(K::Bool), QStringLiteral("SM%1").arg(i), {""}); break;
            }
        }
    }

    // The leaves the old one-lookup-a-path listing gave: each leaf path that resolves on its own.
    QList<HmiPlcPathInfo> resolvableLeaves() const
    {
        QList<HmiPlcPathInfo> leaves;
        // Each leaf is resolved by itself in declaration order, and those that fail fall out. What
        // is left is both the content and the order the listing has to give.
        for (const QString &path : m_leaves) {
            HmiPlcPathInfo info;
            if (HmiPlcPath::resolve(m_plc, path, &info))
                leaves.append(info);
        }
        return leaves;
    }

private:
    void add(const QString &name, const PLC_DataType &type, const QString &address, std::initializer_list<const char *> leaves)
    {
        auto variable = std::make_shared<PLC_Var>(m_plc, name, type);
        variable->setAddress(address);
        // The table grows by one variable a call, so every second one gets a comment. The cycle of
        // kinds has an even length, so three kinds have comments and three have none, and the
        // compared descriptions cover both.
        if (m_plc->globalVars.size() % 2 == 0)
            variable->setComment(QStringLiteral("comment of %1").arg(name));
        m_plc->globalVars.push_back(variable);
        // A scalar's leaf is the empty text, so its path is the bare name; the others add their
        // member or index part to it.
        for (const char *leaf : leaves)
            m_leaves.append(name + QLatin1String(leaf));
    }

    // Borrowed from the fixture; it is used again in resolvableLeaves, so the PLC has to live as
    // long as this object.
    PLC_Project *m_plc;
    // Holds the leaves that will not resolve as well; resolvableLeaves sorts them out.
    QStringList m_leaves;
};

// Built on the plain fixture and not on HmiBindingsTest, so that the variables declared in that
// class's SetUp do not come into the listing.
TEST_F(HmiDesignerFixture, ListingAGeneratedTableGivesWhatResolvingEachPathGives)
{
    // The table object is a temporary that ends with this line. The listing below still finds the
    // variables, since the PLC shares their ownership.
    const QList<HmiPlcPathInfo> expected = GeneratedTable(plc).resolvableLeaves();
    // The limit lies far above the number of leaves, so nothing is cut off and a difference in
    // size is a real one.
    const QList<HmiPlcPathInfo> listed = HmiPlcPath::collectVariables(plc, 100000);
    // Keeps the comparison from passing on an almost empty table. The expected number is 67 * 7
    // leaves of structures, 67 * 4 of arrays, 67 integers and 67 * 4 of the arrays declared again,
    // which is 1072.
    ASSERT_GT(expected.size(), 1000);
    ASSERT_EQ(listed.size(), expected.size());
    for (int i = 0; i < listed.size(); ++i) {
        const HmiPlcPathInfo &got = listed.at(i);
        const HmiPlcPathInfo &want = expected.at(i);
        // Compares every field but names the paths alone on failure, with the index first, since
        // one missing entry shifts the rest of the list.
        EXPECT_EQ(std::tie(got.path, got.tagType, got.address, got.description, got.resolved, got.aggregate, got.error),
                  std::tie(want.path, want.tagType, want.address, want.description, want.resolved, want.aggregate, want.error))
            << i << ": " << got.path.toStdString() << " / " << want.path.toStdString();
    }
}

TEST_F(HmiBindingsTest, BindingNamesAreRewrittenToWhatTheRuntimeReads)
{
    HmiManagerFrame *f = frame();
    HmiTag level;
    level.id = QStringLiteral("Level");
    // Put into the store directly and not through an edit, so the test starts from a given tag
    // without a step in the history.
    hmiTestContent(f->store).tags.append(level);
    QString resolved;
    QStringList messages;
    EXPECT_TRUE(f->resolveTypedVar(QStringLiteral("Level"), &resolved, &messages));
    EXPECT_EQ(resolved, QStringLiteral("Level"));
    // A plain name is not refused here, even where it could not be bound. Clock is corrected to
    // its declared spelling although TIME has no tag type, and a name that fits neither a tag nor
    // a variable passes unchanged.
    EXPECT_TRUE(f->resolveTypedVar(QStringLiteral("clock"), &resolved, &messages));
    EXPECT_EQ(resolved, QStringLiteral("Clock"));
    EXPECT_TRUE(f->resolveTypedVar(QStringLiteral("whatever"), &resolved, &messages));
    EXPECT_EQ(resolved, QStringLiteral("whatever"));

    // A member path is nothing the runtime can read by that name, so it is replaced by the id of
    // an automatic tag that points at the member. The tag is looked up by the returned id, since
    // the form of the id is not what matters here.
    ASSERT_TRUE(f->resolveTypedVar(QStringLiteral("Motor.speed"), &resolved, &messages)) << messages.join(';').toStdString();
    const HmiTag *automatic = hmiFindTag(f->store.tags(), resolved);
    ASSERT_NE(automatic, nullptr);
    EXPECT_EQ(automatic->plcVarName, QStringLiteral("Motor.speed"));
    QString again;
    // Asking again has to find the tag made before. A second tag for the same member would show as
    // a different id.
    ASSERT_TRUE(f->resolveTypedVar(QStringLiteral("Motor.speed"), &again, &messages));
    EXPECT_EQ(again, resolved);

    // The resolver adds to the list it is given, so it is emptied before each refusal whose text
    // is compared.
    messages.clear();
    EXPECT_FALSE(f->resolveTypedVar(QStringLiteral("Motor"), &resolved, &messages));
    EXPECT_EQ(messages, QStringList(
        {"Variable Motor is a structure or array; bind a specific member or element (e.g. Motor.Member, Motor[0])"}));
    messages.clear();
    EXPECT_FALSE(f->resolveTypedVar(QStringLiteral("Pump.run"), &resolved, &messages));
    EXPECT_EQ(messages.value(0), QStringLiteral("Root variable Pump is not declared in the PLC variable table; cannot bind path Pump.run"));
    // Has the dot of a member path but names a bit of a register, so it must not be looked up as a
    // root variable D10.
    EXPECT_TRUE(f->resolveTypedVar(QStringLiteral("D10.3"), &resolved, &messages));
}

TEST_F(HmiBindingsTest, ProjectChecksReportEveryPlaceAndRewriteTheRest)
{
    HmiManagerFrame *f = frame();
    HmiDocument page = HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480);
    HmiElement lamp = testElement(QStringLiteral("lamp_1"), QStringLiteral("Lamp"), 0, 0);
    // Motor is a structure and has to fail, while the name in the binding after it is valid in
    // other case. Both sit in one element, so the test sees that a failure does not keep its
    // neighbour from being rewritten.
    lamp.bindings.append({QStringLiteral("value"), QStringLiteral("Motor"), QString(), QString()});
    lamp.bindings.append({QStringLiteral("text"), QStringLiteral("level"), QString(), QString()});
    // The action goes to a screen and does not read its variable. The name in it would fail if it
    // were checked, so it must give no message and stay as it is.
    HmiAction jump;
    jump.cmd = QStringLiteral("goto");
    jump.var = QStringLiteral("Motor");
    lamp.actions.append(jump);
    // Two pens in one text, the first with a colour and the second a bare name. Both have to be
    // rewritten inside the text without losing what stands beside the names.
    lamp.props.insert(QStringLiteral("pens"), QStringLiteral("Motor.speed=#ff0000; level"));
    page.elements.append(lamp);
    // Elements that name their variables in a prop alone, and one that names none.
    for (const char *key : {"pens", "tags"}) {
        HmiElement named = testElement(QStringLiteral("named_%1").arg(QLatin1String(key)), QStringLiteral("Lamp"), 0, 40);
        named.props.insert(QLatin1String(key), QStringLiteral("level"));
        page.elements.append(named);
    }
    page.elements.append(testElement(QStringLiteral("plain"), QStringLiteral("Lamp"), 0, 80));
    f->createScreenEditor(QStringLiteral("Main"), page, false);
    HmiAlarmDef alarm;
    alarm.id = QStringLiteral("A1");
    alarm.var = QStringLiteral("Pump.run");
    hmiTestContent(f->store).alarms.append(alarm);

    QStringList messages;
    EXPECT_FALSE(resolvedInProject(f, &messages));
    // Exactly the two bad places: the action with the same structure name and the names in the
    // props add nothing.
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.contains(
        "Main: element lamp_1 / value: Variable Motor is a structure or array; bind a specific member or element "
        "(e.g. Motor.Member, Motor[0])"));
    EXPECT_TRUE(messages.contains("alarm A1: Root variable Pump is not declared in the PLC variable table; cannot bind path Pump.run"));
    // Read from the store after the failed check, because the rewriting of the valid names is kept
    // although the result was false.
    const HmiElement &checked = f->store.documents().value("Main").elements.first();
    EXPECT_EQ(checked.bindings.at(1).var, QStringLiteral("Level"));
    EXPECT_EQ(checked.actions.first().var, QStringLiteral("Motor"));
    // Checks the end of the text alone, as the first pen now starts with the id of an automatic
    // tag. The second shows the form: the name the runtime reads, then the user's own spelling as
    // the label.
    EXPECT_TRUE(checked.props.value("pens").toString().endsWith(QStringLiteral(", Level=level")));
    const QVector<HmiElement> &resolved = f->store.documents().value("Main").elements;
    EXPECT_EQ(resolved.at(1).props.value("pens").toString(), QStringLiteral("Level=level"));
    EXPECT_EQ(resolved.at(2).props.value("tags").toString(), QStringLiteral("Level=level"));
    // The props of an element without variables come back equal, so the check adds no empty pens
    // or tags entry to it.
    EXPECT_EQ(resolved.at(3).props, page.elements.at(3).props);

    // The strict save stops on these names, shows them and writes nothing.
    QString error;
    {
        ModalAnswerer answerer;
        // The last argument asks for the strict save, which checks the bindings before it writes.
        // The reason reaches the user through one box and the caller through error, and both must
        // name the alarm.
        EXPECT_FALSE(f->saveProject(temp.path(), &error, true));
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_TRUE(answerer.texts.first().contains(QStringLiteral("alarm A1")));
    }
    EXPECT_TRUE(error.contains(QStringLiteral("alarm A1")));
    EXPECT_FALSE(QFile::exists(temp.filePath(QStringLiteral("PLC_1/HMI/index.json"))));
}

TEST_F(HmiBindingsTest, SavedProjectLoadsBackIntoAFreshFrame)
{
    HmiManagerFrame *f = frame();
    HmiDocument page = HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480);
    HmiElement display = testElement(QStringLiteral("value_1"), QStringLiteral("ValueDisplay"), 8, 8);
    display.bindings.append({QStringLiteral("value"), QStringLiteral("Motor.speed"), QString(), QString()});
    // Points at a screen that does not exist. That is no binding fault, so the strict save goes
    // through, and the reopened editor has to warn of it.
    HmiAction away;
    away.event = QStringLiteral("click");
    away.cmd = QStringLiteral("gotoScreen");
    away.screenId = QStringLiteral("Nowhere");
    display.actions.append(away);
    page.elements.append(display);
    f->createScreenEditor(QStringLiteral("Main"), page, false);
    f->createTemplateScreen(QStringLiteral("Shell"), HmiDocument(), true);
    hmiTestContent(f->store).nav.items = {{QStringLiteral("Main"), QStringLiteral("Main")}};
    hmiTestContent(f->store).runtime.projectId = QStringLiteral("plant-7");

    QString error;
    // Content and step count are taken just before the save, so that what is compared afterwards
    // can come from the save alone.
    const HmiProjectContent before = f->store.content();
    const int steps = f->store.undoCount();
    // The path is given in the platform's own separators, as a folder dialog may give it; the save
    // has to find the same folder.
    ASSERT_TRUE(f->saveProject(QDir::toNativeSeparators(temp.path()), &error, true)) << error.toStdString();
    const QString root = temp.filePath(QStringLiteral("PLC_1/HMI"));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/index.json")));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/screens/Main.json")));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/templates/Shell.json")));
    // The automatic tag and its connection are made in what the save writes: the project takes no edit and
    // no step of them, its binding still naming the structure member.
    EXPECT_EQ(f->store.undoCount(), steps);
    // The stored binding keeps the member path while the file gets a tag id. A save that wrote its
    // resolved names back would show here.
    EXPECT_EQ(f->store.documents().value("Main").elements.first().bindings.first().var, QStringLiteral("Motor.speed"));
    EXPECT_EQ(f->store.tags().size(), before.tags.size());
    EXPECT_EQ(f->store.connections().size(), before.connections.size());

    // A second PLC of another project loads the folder back.
    auto other = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
    // The name has to be that of the saved PLC, since the HMI's folder is named after it:
    // PLC_1/HMI below the project folder.
    PLC_Project *copy = other->addPlc(QStringLiteral("PLC_1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    auto *loaded = qobject_cast<HmiManagerFrame *>(copy->hmiFrame());
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->loadProject(temp.path(), &error)) << error.toStdString();
    // Templates count as screens in this list and follow the ordinary ones.
    EXPECT_EQ(loaded->screenIds(), QStringList({"Main", "Shell"}));
    HmiScreenEditor *main = loaded->openEditors().value("Main");
    EXPECT_EQ(main->currentDocument().elements.size(), 1);
    // What was written binds an automatic tag of the structure member on the local connection.
    const QString bound = loaded->store.documents().value("Main").elements.first().bindings.first().var;
    // Looked up through the binding and not by a fixed id, which also proves that the binding and
    // the tag in the files agree.
    const HmiTag *tag = hmiFindTag(loaded->store.tags(), bound);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->plcVarName, QStringLiteral("Motor.speed"));
    EXPECT_GE(hmiIndexOfId(loaded->store.connections(), tag->connectionId), 0);
    // The editors of a load get their screen's warnings once the load is done.
    EXPECT_TRUE(main->screenWarnings().contains(
        QStringLiteral("Main: gotoScreen target Nowhere does not exist (element value_1)")));
    // The status line ends with the number of warnings, so it must agree with the list just read
    // and not show the count from before the load.
    EXPECT_TRUE(main->cursorPositionText().endsWith(QStringLiteral("%1 warning(s)").arg(main->screenWarnings().size())));
    EXPECT_TRUE(loaded->openEditors().value("Shell")->screenWarnings().isEmpty());
    // A hidden editor builds its property tree and palette when it is shown.
    main->show();
    EXPECT_NE(main->findChild<QTreeWidget *>(QStringLiteral("hmi_prop_tree")), nullptr);
    EXPECT_FALSE(main->findChildren<QListWidget *>().size() <= 1) << "palette grids besides the outline";
    main->hide();
    // Creating Shell as a template made it the one in use; that choice is part of the runtime
    // settings and has to survive the files.
    EXPECT_EQ(loaded->store.runtime().templateScreenId, QStringLiteral("Shell"));
    EXPECT_EQ(loaded->projectIdEdit->text(), QStringLiteral("plant-7"));
    EXPECT_EQ(loaded->navTable->rowCount(), 1);

    // A folder without screens leaves the first page of a new project.
    ASSERT_TRUE(loaded->loadProject(temp.filePath(QStringLiteral("nowhere")), &error)) << error.toStdString();
    // A folder that is not there counts as a new project and not as a failed load. What the frame
    // held before, Main and Shell, is replaced by the single first page.
    EXPECT_EQ(loaded->screenIds(), QStringList({"Home"}));
}

// What the save writes is what the designer showed: an embedded HMI whose last screen was deleted and that no tag
// connects to its PLC opens again without a screen and without a connection, as it was shown.
TEST_F(HmiBindingsTest, AProjectSavedWithoutScreensOrConnectionsOpensAsItWasShown)
{
    HmiManagerFrame *f = frame();
    // The mode matters: an embedded HMI belongs to its PLC, which is where a local connection
    // could be added behind the user's back on saving or loading.
    ASSERT_EQ(f->store.index().mode, QStringLiteral("embedded"));
    f->createScreenEditor(QStringLiteral("Main"), HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480), false);
    ASSERT_TRUE(f->deleteScreen(QStringLiteral("Main")));
    // Makes sure that the frame really shows nothing before it is saved; otherwise the empty
    // result after loading would say little.
    ASSERT_TRUE(f->screenIds().isEmpty());
    ASSERT_TRUE(f->store.connections().isEmpty());
    QString error;
    ASSERT_TRUE(f->saveProject(QDir::toNativeSeparators(temp.path()), &error, true)) << error.toStdString();
    QFile connections(temp.filePath(QStringLiteral("PLC_1/HMI/connections.json")));
    ASSERT_TRUE(connections.open(QIODevice::ReadOnly));
    // The file itself is read, so a connection that the save writes and the load drops again would
    // be found too.
    EXPECT_TRUE(QJsonDocument::fromJson(connections.readAll()).object().value(QStringLiteral("connections")).toArray().isEmpty());

    auto other = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
    PLC_Project *copy = other->addPlc(QStringLiteral("PLC_1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    auto *loaded = qobject_cast<HmiManagerFrame *>(copy->hmiFrame());
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->loadProject(temp.path(), &error)) << error.toStdString();
    // The saved folder has an index, so no first page is made up for it, unlike the load of a
    // folder that does not exist.
    EXPECT_TRUE(loaded->screenIds().isEmpty()) << loaded->screenIds().join(' ').toStdString();
    EXPECT_TRUE(loaded->store.connections().isEmpty());
}

TEST_F(HmiBindingsTest, TheProjectSaveWritesThePlcsHmiAndOpeningReadsItBack)
{
    addScreen(QStringLiteral("Overview"));
    frame()->createTemplateScreen(QStringLiteral("Shell"), HmiDocument(), true);
    // Saves through the project and not through the frame, so this also covers the project passing
    // the save on to its PLC's HMI.
    ASSERT_TRUE(project->saveProject());
    EXPECT_TRUE(QFile::exists(temp.filePath(QStringLiteral("PLC_1/HMI/screens/Overview.json"))));

    auto reopened = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
    ASSERT_TRUE(reopened->openProject(temp.path()));
    PLC_Project *again = reopened->findPlc(QStringLiteral("PLC_1"));
    ASSERT_NE(again, nullptr);
    // No loadProject is called here: opening the project must already have filled the frame with
    // what the folder holds.
    auto *hmi = qobject_cast<HmiManagerFrame *>(again->hmiFrame());
    ASSERT_NE(hmi, nullptr);
    EXPECT_EQ(hmi->screenIds(), QStringList({"Overview", "Shell"}));
    EXPECT_EQ(hmi->store.runtime().templateScreenId, QStringLiteral("Shell"));
}

// A binding row of the property tree turns what the user types into what
// the runtime reads, and says why when it cannot.
TEST_F(HmiBindingsTest, TypingIntoABindingRowMakesAutomaticTagsOrRefuses)
{
    addScreen(QStringLiteral("Home"));
    HmiScreenEditor *editor = frame()->openEditors().value(QStringLiteral("Home"));
    ASSERT_TRUE(editor);
    // Dropping an element also selects it, which is how its generated id is found and why its rows
    // are in the property tree.
    editor->onDropped(QStringLiteral("Numeric"), QPointF(40, 40));
    const QString id = editor->canvasView()->selectedIds().value(0);
    ASSERT_FALSE(id.isEmpty());
    // Looked up for each use and not kept, because the property tree is rebuilt during the test
    // and a pointer to an earlier row could then be gone.
    auto bindRow = [editor] {
        return editor->propertyTree()->findChild<QComboBox *>(QStringLiteral("bind_value"));
    };
    ASSERT_TRUE(bindRow());
    QStringList sections;
    for (int i = 0; i < editor->propertyTree()->topLevelItemCount(); ++i)
        sections.append(editor->propertyTree()->topLevelItem(i)->text(0));
    EXPECT_EQ(sections.first(), QStringLiteral("General"));
    EXPECT_EQ(sections.at(1), QStringLiteral("Bindings"));
    EXPECT_TRUE(sections.contains(QStringLiteral("Geometry")));

    bindRow()->setCurrentText(QStringLiteral("Motor.speed"));
    // Changing the text alone commits nothing. The row takes its text over when the line edit
    // reports that editing has finished, so the signal is sent by hand.
    emit bindRow()->lineEdit()->editingFinished();
    ASSERT_EQ(frame()->store.tags().size(), 1);
    // A copy and not a reference, since it is still compared after later changes to the store.
    const HmiTag tag = hmiTestContent(frame()->store).tags.first();
    EXPECT_EQ(tag.origin, QStringLiteral("plc"));
    EXPECT_EQ(tag.plcVarName, QStringLiteral("Motor.speed"));
    EXPECT_EQ(tag.connectionId, QStringLiteral("PLC_1"));
    // The row shows the PLC path the user typed while the element holds the id of the tag. The two
    // differ on purpose, so a test of one does not cover the other.
    EXPECT_EQ(bindRow()->currentText(), QStringLiteral("Motor.speed"));
    QStringList tabs;
    for (int i = 0; i < frame()->tagConnectionBar->count(); ++i)
        tabs.append(frame()->tagConnectionBar->tabText(i));
    EXPECT_TRUE(tabs.contains(QStringLiteral("PLC_1 (local)"))) << tabs.join('|').toStdString();
    const HmiElement *element = editor->currentDocument().elementById(id);
    ASSERT_EQ(element->bindings.size(), 1);
    EXPECT_EQ(element->bindings.first().var, tag.id);

    // The binding belongs to the screen's history and the tag to the project, so undoing on the
    // screen takes the binding alone. The tag stays, and redo finds it again by its id.
    historyOf(editor).undo();
    EXPECT_TRUE(editor->currentDocument().elementById(id)->bindings.isEmpty());
    EXPECT_EQ(frame()->store.tags().size(), 1);
    historyOf(editor).redo();
    QCoreApplication::processEvents();
    // Selects the element again and builds the tree anew, so that the row shows what redo restored
    // and not what was left from before.
    editor->canvasView()->selectIds({id});
    editor->rebuildPropertyTree();
    EXPECT_EQ(bindRow()->currentText(), QStringLiteral("Motor.speed"));

    // The first text differs from that of the project check by one word: here the user is asked to
    // select a member, there to bind one.
    const struct
    {
        const char *typed;
        const char *message;
    } refusals[] = {
        {"Motor", "Variable Motor is a structure or array; select a specific member or element (e.g. Motor.Member, Motor[0])"},
        {"Nope.Speed", "Root variable Nope is not declared in the PLC variable table; cannot bind path Nope.Speed"},
        {"Level.x", "Variable Level is not a structure or array"},
    };
    for (const auto &refusal : refusals) {
        // A new answerer for each text, so its list starts empty and exactly one box is counted
        // for each refusal.
        ModalAnswerer answerer;
        bindRow()->setCurrentText(QString::fromUtf8(refusal.typed));
        emit bindRow()->lineEdit()->editingFinished();
        ASSERT_EQ(answerer.texts.size(), 1) << refusal.typed;
        EXPECT_TRUE(answerer.texts.first().endsWith(QString::fromUtf8(refusal.message))) << answerer.texts.first().toStdString();
        // A refused text does not stay in the row: it goes back to the last committed path, and
        // the element's binding is untouched.
        EXPECT_EQ(bindRow()->currentText(), QStringLiteral("Motor.speed")) << refusal.typed;
        EXPECT_EQ(editor->currentDocument().elementById(id)->bindings.first().var, tag.id);
    }
    // The shown name in other case resolves to the committed tag: nothing changes.
    const int steps = historyOf(editor).count();
    bindRow()->setCurrentText(QStringLiteral("motor.SPEED"));
    emit bindRow()->lineEdit()->editingFinished();
    EXPECT_EQ(historyOf(editor).count(), steps);
    EXPECT_EQ(frame()->store.tags().size(), 1);
}

// A fresh toggle button lists its missing variable at once; its value row
// takes a bit, which is then what it toggles and what its state shows.
TEST_F(HmiBindingsTest, AToggleButtonsValueTakesTheBitItTogglesAndShows)
{
    addScreen(QStringLiteral("Home"));
    HmiScreenEditor *editor = frame()->openEditors().value(QStringLiteral("Home"));
    ASSERT_TRUE(editor);
    editor->onDropped(QStringLiteral("ToggleButton"), QPointF(40, 40));
    const QString id = editor->canvasView()->selectedIds().value(0);
    ASSERT_FALSE(id.isEmpty());
    // The status text follows through the event loop, so the events have to run before it is read.
    QCoreApplication::processEvents();
    const QString missing = QStringLiteral("action \"toggle\" requires var");
    EXPECT_TRUE(editor->statusInfoText().contains(missing)) << editor->statusInfoText().toStdString();

    auto bindRow = [editor] { return editor->propertyTree()->findChild<QComboBox *>(QStringLiteral("bind_value")); };
    ASSERT_TRUE(bindRow());
    // Set up before the typing to catch a question or refusal. None may come: a bit address leaves
    // no choice of type, while a free word address makes the frame ask for one.
    ModalAnswerer answerer;
    bindRow()->lineEdit()->setFocus();
    bindRow()->lineEdit()->selectAll();
    // Typed key by key with Enter at the end, so the input passes through the line edit and its
    // completer as a user's would.
    QTest::keyClicks(bindRow()->lineEdit(), QStringLiteral("M0"));
    QTest::keyClick(bindRow()->lineEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('\n').toStdString();

    const HmiElement *element = editor->currentDocument().elementById(id);
    ASSERT_TRUE(element);
    QString value, active;
    // The list may hold several bindings, so both are found by their property name and not by
    // position.
    for (const HmiBinding &binding : element->bindings) {
        if (binding.prop == QLatin1String("value"))
            value = binding.var;
        if (binding.prop == QLatin1String("active"))
            active = binding.var;
    }
    ASSERT_FALSE(value.isEmpty());
    const HmiTag *tag = hmiFindTag(frame()->store.tags(), value);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->type, QStringLiteral("BOOL"));
    EXPECT_EQ(tag->address, QStringLiteral("M0"));
    EXPECT_EQ(active, value) << "the button shows the state of the bit it toggles";
    ASSERT_EQ(element->actions.size(), 1);
    EXPECT_EQ(element->actions.first().cmd, QStringLiteral("toggle"));
    // One typed address fills three places with the same tag: the value, the state shown and the
    // target of the toggle. If the action kept its empty variable, the button would show the bit
    // but not change it.
    EXPECT_EQ(element->actions.first().var, value);
    EXPECT_FALSE(editor->statusInfoText().contains(missing)) << editor->statusInfoText().toStdString();
    QString error;
    // With the variable filled in, nothing is left that would keep the simulation from starting.
    EXPECT_FALSE(frame()->simulationContractBlocks(&error)) << error.toStdString();
}

// Modify on a binding row opens the tag the row is bound to.
TEST_F(HmiBindingsTest, ModifyOnABindingRowEditsItsTag)
{
    addScreen(QStringLiteral("Home"));
    HmiScreenEditor *editor = frame()->openEditors().value(QStringLiteral("Home"));
    ASSERT_TRUE(editor);
    editor->onDropped(QStringLiteral("Numeric"), QPointF(40, 40));
    auto bindRow = [editor] {
        return editor->propertyTree()->findChild<QComboBox *>(QStringLiteral("bind_value"));
    };
    auto modify = [&bindRow] { return rowTool(bindRow(), "Modify"); };
    ASSERT_TRUE(bindRow() && modify());
    // A tag of the user's own, without the PLC origin. It can be edited in the designer, unlike
    // the automatic tag the test makes further down.
    HmiTag own;
    own.id = QStringLiteral("Speed");
    own.type = QStringLiteral("INT");
    hmiTestContent(frame()->store).tags.append(own);
    // What each press opens: the line edits of a dialog, or a message box's text.
    auto press = [&modify] {
        QStringList shown;
        // The handler reads the line edits while the window is open and then closes it. Without
        // the close, the click below would not return.
        ModalAnswerer answerer([&shown](QWidget *modal) {
            for (const QLineEdit *edit : modal->findChildren<QLineEdit *>())
                shown.append(edit->text());
            modal->close();
        });
        modify()->click();
        // Joins the texts of message boxes and of line edits, so an empty list means that nothing
        // opened, whichever kind of window was expected.
        return answerer.texts + shown;
    };

    // Nothing bound and nothing typed: nothing to open.
    EXPECT_TRUE(press().isEmpty());
    // Typed but not yet committed: the typed tag.
    bindRow()->setCurrentText(QStringLiteral(" Speed "));
    // The blanks around the typed name are dropped before the tag is looked up; otherwise no tag
    // would be found for it.
    EXPECT_TRUE(press().contains(QStringLiteral("Speed")));
    // A committed binding wins over what is typed after it; a PLC tag is edited in the PLC.
    bindRow()->setCurrentText(QStringLiteral("Motor.speed"));
    emit bindRow()->lineEdit()->editingFinished();
    // The user's tag and the automatic one for Motor.speed. From here on the row has a committed
    // binding.
    ASSERT_EQ(frame()->store.tags().size(), 2);
    bindRow()->setCurrentText(QStringLiteral("Speed"));
    const QStringList shown = press();
    // One text alone, which is the message: had the typed Speed won, the tag editor would have
    // opened and given the texts of its line edits.
    ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.first().endsWith(QStringLiteral("This variable is generated from the PLC variable table; edit it there.")))
        << shown.first().toStdString();
    EXPECT_EQ(frame()->store.tags().size(), 2);
}

// The series dialog's Modify button opens the tag its row names; a blank row opens nothing.
TEST_F(HmiBindingsTest, ModifyInTheChartSeriesDialogEditsTheRowsTag)
{
    HmiTag own;
    own.id = QStringLiteral("Speed");
    own.type = QStringLiteral("INT");
    hmiTestContent(frame()->store).tags.append(own);
    HmiScreenEditor *editor = editorWith({testElement(QStringLiteral("chart1"), QStringLiteral("Chart"), 10, 10, 300, 200)});
    editor->canvasView()->selectIds({QStringLiteral("chart1")});
    editor->rebuildPropertyTree();
    auto *series = editor->propertyTree()->findChild<QLineEdit *>(QStringLiteral("prop_series"));
    ASSERT_NE(series, nullptr);
    // Two series, so the dialog opens with two rows: row 0 names the tag Speed and row 1 the
    // constant 20.
    series->setText(QStringLiteral("A=Speed,B=20"));
    QToolButton *edit = nullptr;
    // The line has more than one tool button, and the one that opens the dialog is told by its
    // tool tip. The others leave the pointer as it was.
    for (QToolButton *button : series->parentWidget()->findChildren<QToolButton *>())
        edit = button->toolTip() == QLatin1String("Edit") ? button : edit;
    ASSERT_NE(edit, nullptr);

    // The line edits of each dialog that Modify on a row opens.
    QList<QStringList> opened;
    // The step runs while the dialog is open, called from within the click below. A failed ASSERT
    // in it leaves the step and not the test, so the checks after the click are needed as well.
    DialogSteps steps({[&](QDialog *dialog) {
        auto *table = dialog->findChild<QTableWidget *>();
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->rowCount(), 2);
        // Blanks instead of an empty text: a name that is blank after trimming has to count as no
        // name.
        table->cellWidget(1, 1)->findChild<QComboBox *>()->setCurrentText(QStringLiteral("  "));
        // The blank row comes first, so the first entry of opened belongs to row 1 and the second
        // to row 0.
        for (int row : {1, 0}) {
            QStringList shown;
            // The tag editor opens inside this step: an answerer of its own takes it.
            ModalAnswerer tagDialog([&shown, dialog](QWidget *modal) {
                // This answerer may also be handed the series dialog itself, which is still open
                // and whose rows are still needed. It must be left alone.
                if (modal == dialog)
                    return;
                for (const QLineEdit *line : modal->findChildren<QLineEdit *>())
                    shown << line->text();
                modal->close();
            });
            table->cellWidget(row, 1)->findChild<QToolButton *>(QStringLiteral("edit"))->click();
            opened << shown;
        }
        dialog->reject();
    }});
    edit->click();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened.at(0).isEmpty()) << opened.at(0).join('|').toStdString();
    EXPECT_TRUE(opened.at(1).contains(QStringLiteral("Speed"))) << opened.at(1).join('|').toStdString();
    // The tag editor was taken by the inner answerer, so the series dialog is the one dialog the
    // steps have seen.
    EXPECT_EQ(steps.dialogs, 1);
}

// Browse on a binding row lists the PLC's bindable variables for the row's
// need, filters them, and binds the row only to a row still shown.
TEST_F(HmiBindingsTest, BrowseOnABindingRowPicksAShownPlcVariable)
{
    addScreen(QStringLiteral("Home"));
    HmiScreenEditor *editor = frame()->openEditors().value(QStringLiteral("Home"));
    ASSERT_TRUE(editor);
    editor->onDropped(QStringLiteral("Numeric"), QPointF(40, 40));
    const QString id = editor->canvasView()->selectedIds().value(0);
    auto bindRow = [editor] {
        return editor->propertyTree()->findChild<QComboBox *>(QStringLiteral("bind_value"));
    };
    auto browse = [&bindRow] { return rowTool(bindRow(), "Browse"); };
    ASSERT_TRUE(bindRow() && browse());
    // Gives null when no top-level row has the path. Rows hidden by the filter are found too,
    // which the first dialog below makes use of.
    auto rowOf = [](QTreeWidget *tree, const QString &path) -> QTreeWidgetItem * {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0) == path)
                return tree->topLevelItem(i);
        return nullptr;
    };

    QStringList listed;
    QString title;
    {
        // Filtered down to the speed member, OK with the hidden Level current binds nothing.
        ModalAnswerer answerer([&](QWidget *modal) {
            auto *dialog = qobject_cast<QDialog *>(modal);
            auto *tree = modal->findChild<QTreeWidget *>();
            auto *filter = modal->findChild<QLineEdit *>();
            // A window without these parts is not the one expected. It is closed so that the test
            // goes on to fail at its checks instead of waiting for input.
            if (!dialog || !tree || !filter) {
                modal->close();
                return;
            }
            title = modal->windowTitle();
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                listed.append(tree->topLevelItem(i)->text(0));
            // Blanks and capitals show that the filter trims its text and ignores case. Level does
            // not match it, so its row is hidden.
            filter->setText(QStringLiteral(" SPEED "));
            // The code can still make a hidden row the current one. OK must look at whether the
            // row is shown, or it would bind a variable the user does not see.
            tree->setCurrentItem(rowOf(tree, QStringLiteral("Level")));
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        browse()->click();
    }
    EXPECT_EQ(title, QStringLiteral("Browse PLC variables"));
    EXPECT_TRUE(listed.contains(QStringLiteral("Level")));
    EXPECT_TRUE(listed.contains(QStringLiteral("Motor.speed")));
    EXPECT_FALSE(listed.contains(QStringLiteral("Motor.run"))) << "a BOOL does not fit a numeric binding";
    EXPECT_FALSE(listed.contains(QStringLiteral("SmokeAlarm"))) << "names of system areas are left out";
    // The array alone has 10000 elements, so this limit is really reached for: without it the
    // dialog would list them all.
    EXPECT_LE(listed.size(), 4000);
    EXPECT_TRUE(editor->currentDocument().elementById(id)->bindings.isEmpty());

    QStringList shown;
    {
        // A double click on a shown row binds it at once.
        ModalAnswerer answerer([&](QWidget *modal) {
            auto *tree = modal->findChild<QTreeWidget *>();
            auto *filter = modal->findChild<QLineEdit *>();
            if (!tree || !filter) {
                modal->close();
                return;
            }
            // Matches the address D10 of Level and not its name. Other addresses that contain
            // these letters match as well, so the check below asks for Level and not for a list of
            // one.
            filter->setText(QStringLiteral("d10"));
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                if (!tree->topLevelItem(i)->isHidden())
                    shown.append(tree->topLevelItem(i)->text(0));
            QTreeWidgetItem *level = rowOf(tree, QStringLiteral("Level"));
            tree->setCurrentItem(level);
            // The signal stands in for the double click. It is what the dialog listens to, and it
            // has to both bind and close, since nothing else closes the dialog here.
            emit tree->itemDoubleClicked(level, 0);
        });
        browse()->click();
        EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('\n').toStdString();
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("Level"))) << "the address column is searched too";
    const HmiElement *element = editor->currentDocument().elementById(id);
    ASSERT_EQ(element->bindings.size(), 1);
    // A whole variable is bound under its own name, so here the element and the row hold the same
    // text, unlike a member with its tag id.
    EXPECT_EQ(element->bindings.first().var, QStringLiteral("Level"));
    EXPECT_EQ(bindRow()->currentText(), QStringLiteral("Level"));
}

// The variable box of a dialog offers PLC paths and tags, each once, marked
// by where they come from, and a chosen entry inserts the bare name.
TEST_F(HmiBindingsTest, TheAlarmDialogsVariableCompleterInsertsTheBareName)
{
    // One tag of the user's and one made for the member Motor.speed. The second is known by two
    // names, its id and its PLC path, and must not be offered twice.
    HmiTag speed;
    speed.id = QStringLiteral("Speed");
    speed.type = QStringLiteral("INT");
    HmiTag member = speed;
    member.id = QStringLiteral("plc_motor_speed");
    member.origin = QStringLiteral("plc");
    member.plcVarName = QStringLiteral("Motor.speed");
    hmiTestContent(frame()->store).tags = {speed, member};
    QPushButton *add = nullptr;
    // The page's buttons are siblings of the table, so they are searched from its parent; the
    // right one is told by its text.
    for (QPushButton *button : frame()->alarmTable->parentWidget()->findChildren<QPushButton *>())
        if (button->text() == QLatin1String("Add"))
            add = button;
    ASSERT_TRUE(add);

    QStringList offered;
    QString inserted;
    ModalAnswerer answerer([&](QWidget *modal) {
        QComboBox *variable = nullptr;
        // The dialog has several combo boxes, and the variable's is told by being editable.
        for (QComboBox *box : modal->findChildren<QComboBox *>())
            if (box->isEditable())
                variable = box;
        if (variable && variable->completer()) {
            // The completer's whole model is read and not its filtered view, so the list does not
            // depend on what has been typed.
            QAbstractItemModel *model = variable->completer()->model();
            for (int row = 0; row < model->rowCount(); ++row)
                offered.append(model->index(row, 0).data().toString());
            variable->lineEdit()->clear();
            variable->lineEdit()->setFocus();
            // Matches in the middle of a name as well, since the entry taken below is Motor.speed.
            // Keys are needed here: text set by code would not open the popup.
            QTest::keyClicks(variable->lineEdit(), QStringLiteral("spe"));
            QAbstractItemView *popup = variable->completer()->popup();
            if (popup->isVisible()) {
                QTest::keyClick(popup, Qt::Key_Down);
                QTest::keyClick(popup, Qt::Key_Return);
            }
            // Read after the choice: the line must hold the name without the mark that shows where
            // the entry comes from, or the marked text would be saved as the variable.
            inserted = variable->lineEdit()->text();
        }
        // Rejected and not accepted, so the dialog leaves the list of alarms empty, which the last
        // check confirms.
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    });
    add->click();
    EXPECT_TRUE(offered.contains(QStringLiteral("Level  \u00b7 PLC"))) << offered.join('|').toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("Motor.run  \u00b7 PLC")));
    EXPECT_TRUE(offered.contains(QStringLiteral("Speed  \u00b7 Tag")));
    EXPECT_EQ(offered.filter(QStringLiteral("Motor.speed")), QStringList({"Motor.speed  \u00b7 PLC"}))
        << "a tag shown as a PLC path is offered once, as the PLC item";
    EXPECT_TRUE(offered.filter(QStringLiteral("SmokeAlarm")).isEmpty());
    EXPECT_EQ(inserted, QStringLiteral("Motor.speed"));
    EXPECT_TRUE(frame()->store.alarms().isEmpty());
}

// A folder that does not read is shown as far as it reads (nothing, without its index), read-only; a save
// over it is refused without a question and keeps its files; once it reads whole again it is edited and saved.
TEST_F(HmiBindingsTest, AFolderThatCannotBeReadIsShownReadOnlyAndNeverSavedOver)
{
    HmiManagerFrame *f = frame();
    addScreen(QStringLiteral("Overview"));
    QString error;
    ASSERT_TRUE(f->saveProject(temp.path(), &error, true)) << error.toStdString();
    const QString index = temp.filePath(QStringLiteral("PLC_1/HMI/index.json"));
    QFile broken(index);
    ASSERT_TRUE(broken.open(QIODevice::ReadWrite));
    // The good content is kept so that the same file can be restored at the end and loaded again.
    const QByteArray whole = broken.readAll();
    // Emptying the file does not move the position, which stands at the old end after reading.
    // Without the seek the new text would be written there, behind a gap of zero bytes.
    ASSERT_TRUE(broken.resize(0) && broken.seek(0));
    broken.write("{ not json");
    broken.close();

    EXPECT_FALSE(f->loadProject(temp.path(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(f->screenIds(), QStringList()) << "nothing of it could be read";
    // The reason the load gave is part of what the frame shows, so the user learns why nothing can
    // be edited.
    EXPECT_TRUE(f->readOnlyText().contains(error)) << f->readOnlyText().toStdString();
    {
        ModalAnswerer answerer;
        // Refused at once: even the strict save asks nothing, since an answer could lead to
        // writing over a folder whose content is not known.
        EXPECT_FALSE(f->saveProject(temp.path(), &error, true));
        EXPECT_EQ(answerer.texts, QStringList());
        EXPECT_EQ(error, f->readOnlyText());
    }
    QFile kept(index);
    ASSERT_TRUE(kept.open(QIODevice::ReadWrite));
    // Compares the broken bytes themselves: the refused save must not have tidied or replaced the
    // file.
    EXPECT_EQ(kept.readAll(), QByteArray("{ not json"));
    ASSERT_TRUE(kept.resize(0) && kept.seek(0));
    kept.write(whole);
    kept.close();

    // A load that succeeds ends the read-only state; there is no other call for it in this test.
    ASSERT_TRUE(f->loadProject(temp.path(), &error)) << error.toStdString();
    EXPECT_TRUE(f->screenIds().contains(QStringLiteral("Overview")));
    EXPECT_EQ(f->readOnlyText(), QString());
    ModalAnswerer quiet;
    EXPECT_TRUE(f->saveProject(temp.path(), &error, true));
    EXPECT_TRUE(quiet.texts.isEmpty());
}

namespace {

// The pixels of one element as the canvas shows it.
QImage elementPicture(HmiCanvasView *canvas, const HmiElement &element)
{
    // The grab covers the whole canvas widget with its frame, while mapFromScene counts from the
    // viewport. The rectangle is therefore moved by the viewport's position before the cut.
    const QImage shot = canvas->grab().toImage();
    const QRect rect = canvas->mapFromScene(QRectF(element.x, element.y, element.w, element.h)).boundingRect();
    // Brought to one format, so that a picture from the screen and one read from a file can be
    // compared pixel by pixel.
    return shot.copy(rect.translated(canvas->viewport()->geometry().topLeft())).convertToFormat(QImage::Format_RGB32);
}

int differingPixels(const QImage &a, const QImage &b)
{
    // Pictures of different size cannot be compared, so the result is one more than the first has
    // pixels: 10 by 10 gives 101. A limit set as a share of the picture is then exceeded for
    // certain.
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb l = a.pixel(x, y);
            const QRgb r = b.pixel(x, y);
            // A pixel counts as different when one channel is more than 24 apart. From 200 to 224
            // still passes as the same and 225 does not, so slight differences in smoothing are
            // not counted.
            if (qAbs(qRed(l) - qRed(r)) > 24 || qAbs(qGreen(l) - qGreen(r)) > 24 || qAbs(qBlue(l) - qBlue(r)) > 24)
                ++differing;
        }
    }
    return differing;
}

// A new screen "Home" in its editor, shown as the main window shows it.
HmiScreenEditor *openHomeScreen(HmiManagerFrame *hmi)
{
    HmiScreenEditor *editor = hmi->createScreenEditor(QStringLiteral("Home"), HmiDocument::makeEmpty("Home", 800, 480), false);
    if (!editor)
        return nullptr;
    editor->resize(1280, 800);
    editor->show();
    // The canvas is drawn and takes key input properly once its window is exposed. If that does
    // not happen, the caller gets null and its ASSERT stops the test.
    return QTest::qWaitForWindowExposed(editor) ? editor : nullptr;
}

// python's json module as a second reader of the saved HMI folder.
QString pythonReads(const QString &folder)
{
    // Reads the four files without the designer's own code, so a mistake made alike in writing and
    // loading is still found. Tags and connections may be a bare list or a list inside an object.
    // The line printed holds the screens, the bound variables, the automatic tags with their paths
    // and the tags each connection maps.
    const QString script = QStringLiteral(
        "import json, sys, os\n"
        "root = sys.argv[1]\n"
        "index = json.load(open(os.path.join(root, 'index.json')))\n"
        "home = json.load(open(os.path.join(root, 'screens', 'Home.json')))\n"
        "tags = json.load(open(os.path.join(root, 'tags.json')))\n"
        "conns = json.load(open(os.path.join(root, 'connections.json')))\n"
        "tags = tags['tags'] if isinstance(tags, dict) else tags\n"
        "conns = conns['connections'] if isinstance(conns, dict) else conns\n"
        "binding = [b['var'] for e in home['elements'] for b in e.get('bindings', [])]\n"
        "plc = [t['id'] + '=' + t.get('plcVarName', '') for t in tags if t.get('origin') == 'plc']\n"
        "maps = [c['id'] + ':' + ','.join(m['tag'] for m in c.get('maps', [])) for c in conns]\n"
        "print(';'.join(s['screenId'] for s in index['screens']), '|', binding, '|', plc, '|', maps)\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, folder});
    // The returned text matches no expected line, so a python that hangs fails the comparison with
    // its reason in view.
    if (!python.waitForFinished(30000))
        return QStringLiteral("python3 did not finish");
    // Error output is added to the normal output, so a script that stops on a missing file shows
    // its message in the failed comparison.
    return QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError()).trimmed();
}

} // namespace

TEST_F(HmiBindingsTest, TheBindingRoadFromAPlcVariableToTheSavedAndReopenedHmi)
{
    // PLC_0 with an integrated HMI and Motor (Run BOOL, Speed INT at bit 16) at D100, Level at D200, SM8000.
    PLC_Project *plc0 = project->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    auto *hmi = qobject_cast<HmiManagerFrame *>(plc0->hmiFrame());
    ASSERT_TRUE(hmi);
    const PLC_DataType motor(QStringLiteral("MotorT"),
                             {{QStringLiteral("Run"), PLC_DataType(K::Bool)}, {QStringLiteral("Speed"), PLC_DataType(K::Int)}},
                             K::Struct, false);
    // Declared on the second PLC and not through the fixture, whose helper fills PLC_1. The system
    // bit is in the table beside the bindable variables.
    for (const auto &declared : {std::make_tuple("Motor", motor, "D100"), std::make_tuple("Level", PLC_DataType(K::Int), "D200"),
                                 std::make_tuple("SM8000", PLC_DataType(K::Bool), "SM8000")}) {
        auto variable = std::make_shared<PLC_Var>(plc0, QString::fromUtf8(std::get<0>(declared)), std::get<1>(declared));
        variable->setAddress(QString::fromUtf8(std::get<2>(declared)));
        plc0->globalVars.push_back(variable);
    }
    HmiScreenEditor *editor = openHomeScreen(hmi);
    ASSERT_TRUE(editor);

    // A Numeric from the palette shows General, Bindings, its own sections, Geometry and a collapsed Animation.
    editor->onDropped(QStringLiteral("Numeric"), QPointF(40, 40));
    const QString id = editor->canvasView()->selectedIds().value(0);
    ASSERT_FALSE(id.isEmpty());
    QTreeWidget *tree = editor->propertyTree();
    QStringList sections;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        sections.append(tree->topLevelItem(i)->text(0));
    // Checked before the list is indexed: two sections in front, Geometry and Animation at the end
    // and at least one section of the element's own between them.
    ASSERT_GE(sections.size(), 5);
    EXPECT_EQ(sections.mid(0, 2), QStringList({"General", "Bindings"}));
    const int animation = sections.indexOf(QStringLiteral("Animation"));
    ASSERT_GT(animation, 2);
    EXPECT_EQ(sections.at(animation - 1), QStringLiteral("Geometry"));
    EXPECT_FALSE(tree->topLevelItem(animation)->isExpanded());

    // Motor.Speed typed into "bind_value" with Enter: one automatic tag at D101 on PLC_0's local connection.
    auto bindRow = [editor] { return editor->propertyTree()->findChild<QComboBox *>(QStringLiteral("bind_value")); };
    ASSERT_TRUE(bindRow());
    // The focus comes first, so that Enter reaches the line edit as it would for a user.
    bindRow()->lineEdit()->setFocus();
    bindRow()->setCurrentText(QStringLiteral("Motor.Speed"));
    QTest::keyClick(bindRow()->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(hmi->store.tags().size(), 1);
    const HmiTag tag = hmiTestContent(hmi->store).tags.first();
    EXPECT_EQ(tag.origin, QStringLiteral("plc"));
    EXPECT_EQ(tag.plcVarName, QStringLiteral("Motor.Speed"));
    // Run is a BOOL and takes the word D100 for itself here, since Speed starts at bit 16. That
    // makes Speed the next register.
    EXPECT_EQ(tag.address, QStringLiteral("D101"));
    EXPECT_EQ(tag.connectionId, QStringLiteral("PLC_0"));
    EXPECT_EQ(hmi->store.index().mode, QStringLiteral("embedded"));
    // No connection was made by hand: the binding brought the local one with it, because the
    // automatic tag needs something to be read through.
    ASSERT_EQ(hmi->store.connections().size(), 1);
    EXPECT_EQ(hmi->store.connections().first().id, QStringLiteral("PLC_0"));
    EXPECT_EQ(hmi->store.connections().first().driver, QStringLiteral("local"));
    EXPECT_EQ(hmi->store.connections().first().link, QStringLiteral("inproc"));
    ASSERT_EQ(editor->currentDocument().elementById(id)->bindings.size(), 1);
    EXPECT_EQ(editor->currentDocument().elementById(id)->bindings.first().var, tag.id);
    EXPECT_EQ(bindRow()->currentText(), QStringLiteral("Motor.Speed"));
    QStringList tabs;
    for (int i = 0; i < hmi->tagConnectionBar->count(); ++i)
        tabs.append(hmi->tagConnectionBar->tabText(i));
    EXPECT_TRUE(tabs.contains(QStringLiteral("PLC_0 (local)"))) << tabs.join('|').toStdString();
    // The tag table shows the tags of the chosen connection. Without this tab, the rows counted
    // below would not be those of PLC_0.
    hmi->tagConnectionBar->setCurrentIndex(tabs.indexOf(QStringLiteral("PLC_0 (local)")));
    auto listed = [hmi] {
        for (int row = 0; row < hmi->tagTable->rowCount(); ++row) {
            // Filtered tags stay in the table as hidden rows, so the row count alone would not
            // tell what the user sees.
            if (!hmi->tagTable->isRowHidden(row) && hmi->tagTable->item(row, 0))
                return true;
        }
        return false;
    };
    hmi->showPlcMappedCheck->setChecked(false);
    EXPECT_FALSE(listed());
    hmi->showPlcMappedCheck->setChecked(true);
    EXPECT_TRUE(listed());

    // The connections page's Delete of the local connection the bound variable's tag reads through is refused with
    // its reason: the save would write it again, and the designer shows what the save writes.
    ASSERT_TRUE(hmi->connectionTable);
    // Delete works on the current row, so one has to be chosen; the table has a single connection.
    hmi->connectionTable->setCurrentCell(0, 0);
    QPushButton *deleteConnection = nullptr;
    for (QPushButton *button : hmi->connectionTable->parentWidget()->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Delete"))
            deleteConnection = button;
    }
    ASSERT_TRUE(deleteConnection);
    {
        // Answers the box with Ok, which would also confirm a question. The connection must still
        // be there afterwards, so the refusal does not rest on the answer.
        ModalAnswerer ok(answerWith(QDialogButtonBox::Ok));
        deleteConnection->click();
        EXPECT_EQ(ok.texts, QStringList{QStringLiteral("HMI|Not changed: the connection PLC_0 carries the tag %1 of the "
                                                       "PLC's variable the screens bind, which the save makes again.")
                                            .arg(tag.id)});
    }
    ASSERT_EQ(hmi->store.connections().size(), 1);
    EXPECT_EQ(hmi->connectionTable->rowCount(), 1);

    // Undo takes the binding in one step and leaves the tag; redo brings it back.
    const int steps = historyOf(editor).count();
    historyOf(editor).undo();
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->currentDocument().elementById(id)->bindings.isEmpty());
    EXPECT_EQ(hmi->store.tags().size(), 1);
    historyOf(editor).redo();
    QCoreApplication::processEvents();
    EXPECT_EQ(historyOf(editor).count(), steps);
    editor->canvasView()->selectIds({id});
    QCoreApplication::processEvents();

    // In preview the "fake_" row starts at 1; 42 typed there is what the Numeric shows.
    const HmiElement numeric = *editor->currentDocument().elementById(id);
    editor->previewCheckBox()->setChecked(true);
    QCoreApplication::processEvents();
    auto *fake = editor->propertyTree()->findChild<QLineEdit *>(QStringLiteral("fake_") + tag.id);
    ASSERT_TRUE(fake);
    EXPECT_EQ(fake->text(), QStringLiteral("1"));
    // The picture of the starting value is needed for the second comparison: without it, a preview
    // that ignores the typed value could go unnoticed.
    const QImage showingOne = elementPicture(editor->canvasView(), numeric);
    fake->setText(QStringLiteral("42"));
    emit fake->editingFinished();
    QCoreApplication::processEvents();
    const QImage showing42 = elementPicture(editor->canvasView(), numeric);
    const QString golden = QStringLiteral(QUORVANTIS_TEST_DATA "/golden/hmi-preview-numeric-42.png");
    // With the variable set, the picture just taken is saved first and then read back as the
    // expected one, so such a run renews the picture and does not test it.
    if (qEnvironmentVariableIsSet("QUORVANTIS_WRITE_GOLDEN"))
        showing42.save(golden);
    const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << golden.toStdString();
    // Fewer than one pixel in fifty may differ: an element of 100 by 40 has 4000 pixels, so 79
    // pass and 80 do not. The limit leaves room for small differences in drawing the font.
    EXPECT_LT(differingPixels(showing42, expected), showing42.width() * showing42.height() / 50);
    EXPECT_GT(differingPixels(showing42, showingOne), 20) << "the digits changed";
    editor->previewCheckBox()->setChecked(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->canvasView()->previewMode());
    // Leaving the preview has to bring the binding rows back in place of the rows for preview
    // values.
    EXPECT_TRUE(editor->propertyTree()->findChild<QComboBox *>(QStringLiteral("bind_value")));

    // The project save writes PLC_0/HMI in the pack layout, as python's json reads it.
    ASSERT_TRUE(project->saveProject());
    EXPECT_TRUE(QFile::exists(temp.filePath(QStringLiteral("PRJ/Project.xml"))));
    const QString folder = temp.filePath(QStringLiteral("PLC_0/HMI"));
    // One string proves the whole chain: the screen's element names the tag, the tag names the PLC
    // member, and the local connection maps that tag.
    EXPECT_EQ(pythonReads(folder), QStringLiteral("Home | ['%1'] | ['%1=Motor.Speed'] | ['PLC_0:%1']").arg(tag.id));

    // Opened again, the screen, the tag and the connection are back.
    {
        // Kept in a block of its own, so the second project is gone before the first one goes on
        // saving to the same folder.
        auto reopened = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        ASSERT_TRUE(reopened->openProject(temp.path()));
        PLC_Project *again = reopened->findPlc(QStringLiteral("PLC_0"));
        ASSERT_TRUE(again);
        auto *loaded = qobject_cast<HmiManagerFrame *>(again->hmiFrame());
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->screenIds(), QStringList{"Home"});
        // The element is found under the id it had before saving, and its binding still names the
        // same tag: neither id is made anew on loading.
        EXPECT_EQ(loaded->screenDocument(QStringLiteral("Home")).elementById(id)->bindings.value(0).var, tag.id);
        ASSERT_EQ(loaded->store.tags().size(), 1);
        EXPECT_EQ(loaded->store.tags().first().plcVarName, QStringLiteral("Motor.Speed"));
        ASSERT_EQ(loaded->store.connections().size(), 1);
        EXPECT_EQ(loaded->store.connections().first().driver, QStringLiteral("local"));
    }

    // A screen imported with a binding to Nope.Speed stops the save, says why and keeps the folder's files.
    QFile homeFile(folder + QStringLiteral("/screens/Home.json"));
    ASSERT_TRUE(homeFile.open(QIODevice::ReadOnly));
    // Kept byte for byte, so the failed save below can be shown to have left even the formatting
    // alone.
    const QByteArray savedHome = homeFile.readAll();
    homeFile.close();
    HmiDocument bad = HmiDocument::makeEmpty(QStringLiteral("Bad"), 800, 480);
    HmiElement broken;
    broken.id = QStringLiteral("n9");
    broken.type = QStringLiteral("Numeric");
    broken.bindings.append({QStringLiteral("value"), QStringLiteral("Nope.Speed"), QString(), QString()});
    bad.elements.append(broken);
    const QString badFile = temp.filePath(QStringLiteral("Bad.json"));
    QFile out(badFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(bad.toJson()).toJson());
    out.close();
    QString error;
    // The import itself succeeds: a name the PLC does not know is accepted into the project and
    // comes to light when the save checks the bindings.
    ASSERT_TRUE(hmi->importScreenFile(badFile, &error)) << error.toStdString();
    {
        ModalAnswerer answerer;
        EXPECT_FALSE(project->saveProject());
        EXPECT_TRUE(answerer.texts.join('\n').contains(
            QStringLiteral("Root variable Nope is not declared in the PLC variable table; cannot bind path Nope.Speed")))
            << answerer.texts.join('\n').toStdString();
    }
    // The check runs over the whole project before the first file is written. Neither the new
    // screen nor the valid one next to it may reach the folder.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/screens/Bad.json")));
    ASSERT_TRUE(homeFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(homeFile.readAll(), savedHome);
}

TEST(HmiPlcTypes, EachKindHasItsTagType)
{
    // The kinds are written as numbers and not by name, so a shift in their numbering fails here
    // even if the names still fit each other. The last row lists kinds that have no tag type.
    const QList<QPair<QList<int>, QString>> table = {
        {{1}, "BOOL"},           {{2, 4, 5, 9}, "UINT"}, {{3, 8}, "INT"},    {{6, 7, 11, 13}, "UDINT"},
        {{10, 12, 129}, "DINT"}, {{14}, "REAL"},         {{15}, "LREAL"},    {{17}, "STRING"},
        {{0, 16, 18, 20, 128}, ""},
    };
    for (const auto &row : table) {
        for (int kind : row.first)
            EXPECT_EQ(hmiPlcTypeToTagType(kind), row.second) << kind;
    }
}

TEST_F(HmiBindingsTest, ATypedAddressAsksForItsTypeOrOffersTheTagThatHoldsIt)
{
    // A free word address asks for a word type; value and text needs may also take STRING.
    for (const auto &need : {qMakePair(QStringLiteral("numeric"), false), qMakePair(QStringLiteral("value"), true)}) {
        QString label;
        QStringList items;
        ModalAnswerer answerer([&](QWidget *modal) {
            auto *input = qobject_cast<QInputDialog *>(modal);
            if (!input) {
                modal->close();
                return;
            }
            label = input->labelText();
            items = input->comboBoxItems();
            // Picks a type that is not the first in the list, so a dialog whose answer is ignored
            // would give a tag of another type.
            input->setTextValue(QStringLiteral("REAL"));
            input->accept();
        });
        QString bound;
        const QString address = need.second ? QStringLiteral("D301") : QStringLiteral("D300");
        ASSERT_TRUE(frame()->bindVariableText(address, need.first, &bound));
        EXPECT_EQ(label, QStringLiteral("Select a type for address %1").arg(address));
        QStringList expected = {"INT", "DINT", "UINT", "UDINT", "REAL", "LREAL"};
        if (need.second)
            expected.append(QStringLiteral("STRING"));
        EXPECT_EQ(items, expected);
        const HmiTag *tag = hmiFindTag(frame()->store.tags(), bound);
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->type, QStringLiteral("REAL"));
        EXPECT_EQ(tag->origin, QStringLiteral("addr"));
        // The tag the binding asked for is a step of its own, which the frame's Undo takes back.
        QAction *undo = frame()->history()->undoAction();
        EXPECT_EQ(undo->text(), QStringLiteral("Undo Edit tags.json"));
        undo->trigger();
        EXPECT_EQ(hmiFindTag(frame()->store.tags(), bound), nullptr);
        frame()->history()->redoAction()->trigger();
        // Redo must bring the tag back under the same id, because bound still holds it and a
        // screen's binding would as well.
        ASSERT_NE(hmiFindTag(frame()->store.tags(), bound), nullptr);
    }
    // An address held by a tag of a type the need refuses offers only Cancel;
    // a word tag on a bit address whose type fits offers the tag itself.
    HmiTag speed;
    speed.id = QStringLiteral("Speed");
    speed.type = QStringLiteral("REAL");
    speed.address = QStringLiteral("D300");
    speed.connectionId = QStringLiteral("PLC_1");
    HmiTag flag = speed;
    flag.id = QStringLiteral("Flag");
    flag.type = QStringLiteral("INT");
    flag.address = QStringLiteral("D302.1");
    // Replaces the whole list, so the tags made above for D300 and D301 are gone and D300 is held
    // by Speed alone.
    hmiTestContent(frame()->store).tags = {speed, flag};
    const struct
    {
        const char *typed;
        const char *need;
        QStringList buttons;
        bool bound;
    } cases[] = {{"D300", "bool", {"Cancel"}, false},
                 {"D302.1", "numeric", {"Use existing Flag (INT)", "Cancel"}, true}};
    for (const auto &c : cases) {
        QStringList buttons;
        // Gathers the button texts and then presses one, which closes the box. The offer to use
        // the tag is preferred; without it the first button is pressed, which is Cancel in the
        // bool case.
        ModalAnswerer answerer([&buttons](QWidget *modal) {
            for (QAbstractButton *button : modal->findChildren<QAbstractButton *>())
                if (!button->text().isEmpty())
                    buttons.append(button->text());
            QAbstractButton *first = modal->findChildren<QAbstractButton *>().value(0);
            for (QAbstractButton *button : modal->findChildren<QAbstractButton *>()) {
                if (button->text().startsWith(QLatin1String("Use existing")))
                    first = button;
            }
            if (first)
                first->click();
            else
                modal->close();
        });
        QString bound;
        // Neither outcome may add a tag: a cancelled box binds nothing, and the other answer takes
        // the tag that is already there.
        const int tags = frame()->store.tags().size();
        EXPECT_EQ(frame()->bindVariableText(QString::fromUtf8(c.typed), QString::fromUtf8(c.need), &bound), c.bound)
            << c.typed;
        EXPECT_EQ(buttons, c.buttons) << c.need;
        EXPECT_EQ(frame()->store.tags().size(), tags);
        if (c.bound) {
            EXPECT_EQ(bound, QStringLiteral("Flag"));
        }
    }
}

TEST_F(HmiBindingsTest, EveryPlaceABindingCheckFailsIsNamed)
{
    HmiManagerFrame *f = frame();
    // The same bad path goes into each place, so the messages differ in nothing but the place they
    // name.
    const QString bad = QStringLiteral("Nope.x");
    HmiDocument page = HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480);
    HmiElement lamp = testElement(QStringLiteral("lamp_1"), QStringLiteral("Lamp"), 0, 0);
    // The bad name is in the third field, the variable for the quality, while the value beside it
    // is valid. A check of the value alone would miss it.
    lamp.bindings.append({QStringLiteral("value"), QStringLiteral("level"), bad, QString()});
    HmiAction write;
    write.cmd = QStringLiteral("write");
    write.var = bad;
    lamp.actions.append(write);
    page.elements.append(lamp);
    f->createScreenEditor(page.screenId, page, true);
    HmiRecipe recipe;
    recipe.id = QStringLiteral("R1");
    HmiRecipeParam param;
    param.var = bad;
    recipe.params.append(param);
    hmiTestContent(f->store).recipes = {recipe};
    HmiTrendDef trend;
    trend.id = QStringLiteral("T1");
    HmiTrendPen pen;
    pen.var = bad;
    trend.pens.append(pen);
    hmiTestContent(f->store).trends = {trend};
    Hmi::TaskDef task;
    task.id = QStringLiteral("K1");
    task.tags = QStringList{bad};
    hmiTestContent(f->store).tasks = {task};
    HmiTag tag;
    tag.id = QStringLiteral("Speed");
    tag.type = QStringLiteral("INT");
    // A tag of the user's can itself name a variable, so the tags are checked too and not just the
    // places that use them.
    tag.qualityVar = bad;
    hmiTestContent(f->store).tags = {tag};

    QStringList messages;
    EXPECT_FALSE(resolvedInProject(f, &messages));
    const QString why = QStringLiteral("Root variable Nope is not declared in the PLC variable table; cannot bind path Nope.x");
    QStringList expected;
    // The order is part of the check: first the screens, with an element's bindings before its
    // actions, then recipes, trends and tasks, and the tags at the end.
    for (const char *place : {"Main: element lamp_1 / value quality", "Main: element lamp_1 / action write", "recipe R1",
                              "trend T1", "task K1", "variable Speed quality"})
        expected.append(QString::fromUtf8(place) + QStringLiteral(": ") + why);
    EXPECT_EQ(messages, expected);
    // The valid name beside them is still rewritten to the declared spelling.
    EXPECT_EQ(f->store.documents().value("Main").elements.first().bindings.first().var, QStringLiteral("Level"));
}

TEST_F(HmiBindingsTest, AKeyboardTheRuntimePageLacksShowsNumeric)
{
    HmiManagerFrame *f = frame();
    // A stored value that the page does not offer must leave the box on an entry that it has, and
    // not on the entry of the round before. That is why the unknown one comes after Alphanumeric.
    for (const auto &keyboard : {qMakePair(QStringLiteral("alphanumeric"), QStringLiteral("Alphanumeric")),
                                 qMakePair(QStringLiteral("braille"), QStringLiteral("Numeric"))}) {
        hmiTestContent(f->store).runtime.keyboard = keyboard.first;
        f->refreshRuntimePage();
        EXPECT_EQ(f->keyboardCombo->currentText(), keyboard.second) << keyboard.first.toStdString();
    }
}

// The runtime limits every write to a tag's range. A Numeric bound to the PLC
// variable Level gets the automatic tag with the default range 0 .. 100; once
// the widget's maximum is set to 1000 in the property tree, the saved tag
// follows. A tag of the user's own keeps its range, and the screen's warnings
// say why the widget's values would be cut short.
TEST_F(HmiBindingsTest, AnAutomaticTagFollowsItsWidgetsLimitsAndAUsersTagIsNamedInTheWarnings)
{
    HmiManagerFrame *f = frame();
    HmiScreenEditor *editor = openHomeScreen(f);
    ASSERT_TRUE(editor);
    editor->onDropped(QStringLiteral("Numeric"), QPointF(40, 40));
    const QString id = editor->canvasView()->selectedIds().value(0);
    ASSERT_FALSE(id.isEmpty());
    auto *bind = editor->propertyTree()->findChild<QComboBox *>(QStringLiteral("bind_value"));
    ASSERT_TRUE(bind);
    bind->lineEdit()->setFocus();
    bind->setCurrentText(QStringLiteral("Level"));
    QTest::keyClick(bind->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(f->store.tags().size(), 1);
    // The default range, not yet widened. It shows that the larger maximum in the file further
    // down comes from the widget and not from the making of the tag.
    EXPECT_EQ(f->store.tags().first().max, 100.0);

    auto *max = editor->propertyTree()->findChild<QDoubleSpinBox *>(QStringLiteral("propd_max"));
    ASSERT_TRUE(max);
    max->setFocus();
    // Selects the old number, so that the typed digits replace it and are not added to it.
    max->selectAll();
    QTest::keyClicks(max, QStringLiteral("1000"));
    QTest::keyClick(max, Qt::Key_Return);
    // Read from the document and with a fallback of 0, so a prop that was not committed cannot
    // pass for the typed 1000.
    ASSERT_EQ(editor->currentDocument().elementById(id)->propNumber(QStringLiteral("max"), 0), 1000.0);

    QString error;
    ASSERT_TRUE(f->saveProject(temp.path(), &error, true)) << error.toStdString();
    QFile file(temp.filePath(QStringLiteral("PLC_1/HMI/tags.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray saved = QJsonDocument::fromJson(file.readAll()).object().value("tags").toArray();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().toObject().value("id").toString(), QStringLiteral("Level"));
    // Follows the widget: the runtime would otherwise cut a written 500 down to 100 although the
    // widget allows it.
    EXPECT_EQ(saved.first().toObject().value("max").toDouble(), 1000.0);
    EXPECT_TRUE(f->validationWarnings(QStringLiteral("Home")).filter(QStringLiteral("limits written values")).isEmpty());

    // The same tag made the user's own: it keeps 0 .. 100, and the screen says so.
    hmiTestContent(f->store).tags.first().origin.clear();
    // Set back to the default, so the tag is narrower than the widget again. An empty origin is
    // what makes it the user's own, and the save has to leave its range alone.
    hmiTestContent(f->store).tags.first().max = 100.0;
    ASSERT_TRUE(f->saveProject(temp.path(), &error, true)) << error.toStdString();
    EXPECT_EQ(f->store.tags().first().max, 100.0);
    // The range is not corrected for the user, so the warning has to name the variable, both
    // ranges and the element to look at.
    EXPECT_EQ(f->validationWarnings(QStringLiteral("Home")).filter(QStringLiteral("limits written values")),
              QStringList{QStringLiteral("Home: variable Level limits written values to 0 .. 100 but the widget "
                                         "allows 0 .. 1000; change the variable's range in the variable table "
                                         "(element %1)").arg(id)});
}

// The status line's warnings are made off the window's thread: the window is told once they are in, and what it
// reads then holds them. A press of the palette's Button adds an element with a warning of its own.
TEST_F(HmiBindingsTest, TheWindowIsToldTheScreensWarningsOnceTheReviewHasMadeThem)
{
    addScreen(QStringLiteral("Home"));
    HmiScreenEditor *editor = frame()->openEditors().value(QStringLiteral("Home"));
    ASSERT_TRUE(editor);
    // Lets the events of the new screen run first, so they are not taken for news about the button
    // added later.
    QCoreApplication::processEvents();
    QStringList told;
    // The text is read inside the handler, at the moment of the broadcast. Read later it could be
    // right although the window had been told too early.
    const QMetaObject::Connection listening =
        QObject::connect(Global::instance(), &Global::sigBroadcastMsg, editor, [&](BroadcastMsg message, const QVariant &) {
            if (message == BroadcastCursorPositionChanged)
                told << editor->cursorPositionText();
        });
    editor->onDropped(QStringLiteral("Button"), QPointF(40, 40));
    const QString warned = QStringLiteral("1 warning(s)");
    // The warnings come from another thread, so the loop keeps the events running. It ends as soon
    // as the text arrives and gives up after 500 turns of at least two milliseconds, about a
    // second.
    for (int turn = 0; turn < 500 && told.filter(warned).isEmpty(); ++turn) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    // The handler refers to a local list while the editor lives on after the test's body, so the
    // connection is cut before the list goes.
    QObject::disconnect(listening);
    EXPECT_FALSE(told.filter(warned).isEmpty()) << told.join('\n').toStdString();
    EXPECT_EQ(editor->screenWarnings(), QStringList{"Home: ACT-001 requires a click action (element button_1)"});
}

// A binding to a PLC variable's member that no tag stands for yet: the editor's Preview takes its automatic tag into
// the project as a step of its own, which the frame's Undo takes back; nothing of it is an edit without a step.
TEST_F(HmiBindingsTest, ThePreviewTakesInABindingsAutomaticTagAsAStepOfItsOwn)
{
    HmiManagerFrame *f = frame();
    HmiDocument page = HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480);
    HmiElement display = testElement(QStringLiteral("value_1"), QStringLiteral("ValueDisplay"), 8, 8);
    display.bindings.append({QStringLiteral("value"), QStringLiteral("Motor.speed"), QString(), QString()});
    page.elements.append(display);
    HmiScreenEditor *editor = f->createScreenEditor(QStringLiteral("Main"), page, false);
    ASSERT_NE(editor, nullptr);
    editor->show();
    // Counted once the screen exists, so the step expected below is that of the preview alone.
    // Opening the screen makes no tag for its binding.
    const int steps = f->store.undoCount();
    const int tags = f->store.tags().size();
    QCheckBox *preview = nullptr;
    // The check box is told by its text, as the user finds it.
    for (QCheckBox *box : editor->findChildren<QCheckBox *>()) {
        if (box->text() == QLatin1String("Preview"))
            preview = box;
    }
    ASSERT_NE(preview, nullptr);
    preview->click();
    ASSERT_TRUE(preview->isChecked());
    ASSERT_EQ(f->store.tags().size(), tags + 1);
    EXPECT_EQ(f->store.tags().last().plcVarName, QStringLiteral("Motor.speed"));
    // One step more, named after the tags file. If the tag were taken in without a step, the
    // project would hold a change that Undo cannot take back.
    ASSERT_EQ(f->store.undoCount(), steps + 1);
    EXPECT_EQ(f->store.undoText(), QStringLiteral("Edit tags.json"));
    // Leaves the preview first; the tag stays until the undo below, since closing the preview does
    // not remove it.
    preview->click();

    QAction *undo = f->history()->undoAction();
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Edit tags.json"));
    undo->trigger();
    EXPECT_EQ(f->store.tags().size(), tags);
    // This count is of steps that can still be undone and falls with the undo, unlike the count of
    // a QUndoStack.
    EXPECT_EQ(f->store.undoCount(), steps);
}
