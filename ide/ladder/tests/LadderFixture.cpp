/*
 * Builds the world a ladder test runs in and takes it down in reverse. SetUp loads the instruction
 * catalogue, then installs the host services, then makes the PLC, the scene and the message
 * capture, each resting on what came before. The helpers add variables and cells to that world and
 * turn scenes and messages into plain texts for comparison. Apart from the fixture,
 * PrivateLadderSettings redirects the global settings for its lifetime, and typingEnded runs the
 * event loop until dialogs close.
 */
#include "LadderFixture.h"

#include <ladder/Coil_Element.h>
#include <ladder/Contacts.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/ldeditsForm.h>

#include <app/Global.h>
#include <app/Global_Param.h>
#include <app/PathHelpers.h>
#include <ladder/LadderParams.h>
#include <plcmodel/PlcHostServices.h>
#include <plcmodel/InstructionCatalogue.h>

#include <QCoreApplication>
#include <QTest>

bool typingEnded(const ldeditsForm *editor)
{
    // qWaitFor keeps handling events, so the dialogs can close meanwhile; after ten seconds with
    // one still open the result is false.
    return QTest::qWaitFor(
        [editor] {
            for (LDEditbaseForm *network : editor->networkList()) {
                if (network->ldScene()->typingDialog())
                    return false;
            }
            return true;
        },
        10000);
}

PrivateLadderSettings::PrivateLadderSettings()
    : m_installed(Global::instance()->params.filePath())
{
    Global::instance()->params.setFilePath(m_folder.filePath(QStringLiteral("global_params.xml")));
}

PrivateLadderSettings::~PrivateLadderSettings()
{
    Global_Param &params = Global::instance()->params;
    // Values go back while the private path is still in force, so these saves miss the installed
    // file; the refresh comes last to read the restored values.
    for (auto it = m_before.cbegin(); it != m_before.cend(); ++it)
        EXPECT_TRUE(params.setValue(it.key(), it.value()).ok());
    params.setFilePath(m_installed);
    LadderParams::refresh();
}

bool PrivateLadderSettings::set(const QString &key, const QVariant &value)
{
    Global_Param &params = Global::instance()->params;
    // Only the value before the first set is kept: after 1, then 2, then 3, the destructor puts
    // back 1.
    if (!m_before.contains(key))
        m_before.insert(key, params.value(key));
    const bool saved = params.setValue(key, value).ok();
    LadderParams::refresh();
    return saved;
}

void LadderFixture::SetUp()
{
    const QString listDir = QCoreApplication::applicationDirPath() + QStringLiteral("/Devicelist/Eng");
    // A failure leaves SetUp at once with plc, scene and capture null; TearDown still runs, and
    // resetting an empty pointer does nothing.
    ASSERT_TRUE(InstructionCatalogue::load(listDir, listDir).isEmpty());
    // The folder is captured by value because the locator is called after SetUp has returned.
    PlcHostServices::setDescriptionLocator([listDir](const QString &family, const QString &type) {
        return deviceDescriptionFile(family, type, listDir);
    });
    PlcHostServices::setNotifier([](const QString &, const QString &) {});
    plc = std::make_unique<PLC>(nullptr, QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    plc->name = QStringLiteral("QV110");
    owner.target = plc.get();
    scene = std::make_unique<LDScene>(&owner, &stack);
    capture = std::make_unique<BuildMessageCapture>(&texts, &messages);
}

void LadderFixture::TearDown()
{
    capture.reset();
    // Undo steps go while the scene and PLC they were made with still exist.
    stack.clear();
    scene.reset();
    plc.reset();
    PlcHostServices::reset();
    InstructionCatalogue::clear();
}

PLC_VAR_PTR LadderFixture::addLocal(const QString &name, const PLC_DataType &type, int slot, int kind)
{
    auto var = std::make_shared<PLC_Var>(plc.get(), name, type);
    var->setId(slot);
    var->setKind(kind);
    owner.locals.push_back(var);
    return var;
}

PLC_VAR_PTR LadderFixture::addGlobal(const QString &name, const PLC_DataType &type, const QString &address)
{
    auto var = std::make_shared<PLC_Var>(plc.get(), name, type);
    var->setAddress(address);
    plc->globalVars.push_back(var);
    return var;
}

QStringList LadderFixture::layout(const LDScene *network) const
{
    QStringList cells;
    for (const Element *e : (network ? network : scene.get())->elementList)
        cells << QStringLiteral("%1@%2,%3").arg(elementTypeName(e->type)).arg(e->col).arg(e->row);
    // Sorting as text makes the result independent of insertion order; column 10 comes before
    // column 2.
    cells.sort();
    return cells;
}

QStringList LadderFixture::messageTexts() const
{
    QStringList all;
    for (const BuildMessage &m : messages)
        all << m.text;
    return all;
}

Element *LadderFixture::contact(int col, int row, const char *operand, int type)
{
    Element *e = type == LDI_TYPE ? static_cast<Element *>(new LdiCell(col, row))
                                  : static_cast<Element *>(new LdCell(col, row));
    e->setOperands({QString::fromLatin1(operand)});
    return e;
}

Element *LadderFixture::coil(int col, int row, const char *operand)
{
    auto *e = new CoilCell(col, row);
    e->setOperands({QString::fromLatin1(operand)});
    return e;
}

void LadderFixture::put(const QList<Element *> &cells)
{
    for (Element *e : cells) {
        // Rows are appended until the cell's last row fits: a cell at row 2, two rows high, needs
        // four.
        while (e->row + e->heightCells > scene->rowCount)
            scene->insertEmptyRows(scene->rowCount, 1);
        scene->addElement(e);
    }
}
