// The print pages' builders and preview, and the rack's own page.
#include "SpecialFunctionsFixture.h"

#include <app/Global.h>
#include <hardware/pluginhost/HardwarePrintUtil.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/MenuParameter.h>
#include <hardware/rack/Module.h>
#include <hardware/rack/SubModule.h>

#include <frames/tests/ModalAnswerer.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cstring>

namespace {

using PrintPages = SpecialFunctionsFixture;

// The tests compare whole strings, so this opening tag has to match the one the builders write,
// character for character.
const QString kTable = QStringLiteral(R"(<table border="1" cellspacing="0" cellpadding="4" width="100%">)");

// Cells go in exactly as given, so callers pass text that is already escaped, such as "Fast
// &lt;x&gt;". Filling both places in one arg call keeps a "%2" inside the first cell from being
// replaced.
QString rows(const QList<QPair<QString, QString>> &cells)
{
    QString html = kTable;
    for (const auto &cell : cells)
        html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(cell.first, cell.second);
    return html + QStringLiteral("</table>");
}

int floatBits(float value)
{
    // Copies the bytes instead of converting the number: 1.5f becomes 0x3FC00000, not 1. A
    // negative float such as -0.25f sets the top bit and comes out as a negative int with the same
    // bits.
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return int(bits);
}

// A group of three parameters, each with its own value per channel.
std::unique_ptr<menubase> group(int channels)
{
    auto page = std::make_unique<menubase>();
    page->data.reset(new moduledata);
    page->data->channelCount = channels;
    const auto add = [&](const char *name, int kind, QList<int> values) {
        MenuParameterPtr parameter(new menuparameter(channels));
        parameter->name = QString::fromLatin1(name);
        parameter->editorKind = kind;
        // value(c) gives 0 past the end of the list, and with one channel only the first entry of
        // each list is used.
        for (int c = 0; c < channels; ++c)
            parameter->channelValues[c].value = values.value(c);
        // The list and the caller hold the same parameter, so the allowed values added to Mode
        // below also reach the page.
        page->data->parameters.append(parameter);
        return parameter;
    };
    // Kind 1 prints the name of the matching allowed value: 1, 0, 1 reads Fast, Slow, Fast. The
    // angle brackets in "Fast <x>" show whether names are escaped.
    const MenuParameterPtr mode = add("Mode", 1, {1, 0, 1});
    for (int value : {0, 1})
        mode->allowedValues.append({ValueItemPtr(new valueitemtarget{value ? "Fast <x>" : "Slow", QString()}), value});
    // Kind 2 keeps a float's bits in the integer value, while kind 0 below prints the integer
    // itself.
    add("Scale", 2, {floatBits(1.5f), floatBits(-0.25f), floatBits(1000.0f)});
    add("Count", 0, {7, 8, 9});
    return page;
}

TEST_F(PrintPages, GroupsChannelsAndFormsBecomeTables)
{
    EXPECT_EQ(HardwarePrintUtil::escapeHtml(R"(a<b>&"c'd)"), QStringLiteral("a&lt;b&gt;&amp;&quot;c'd"));

    // One channel: no heading. Three: a heading and a table each. One chosen channel: its table alone.
    const std::unique_ptr<menubase> one = group(1), three = group(3);
    // -1 asks for every channel.
    EXPECT_EQ(HardwarePrintUtil::parameterGroupHtml(one.get(), -1),
              rows({{"Mode", "Fast &lt;x&gt;"}, {"Scale", "1.5"}, {"Count", "7"}}));
    EXPECT_EQ(HardwarePrintUtil::parameterGroupHtml(three.get(), -1),
              "<h4>Channel 1</h4>" + rows({{"Mode", "Fast &lt;x&gt;"}, {"Scale", "1.5"}, {"Count", "7"}}) +
                  "<h4>Channel 2</h4>" + rows({{"Mode", "Slow"}, {"Scale", "-0.25"}, {"Count", "8"}}) +
                  "<h4>Channel 3</h4>" + rows({{"Mode", "Fast &lt;x&gt;"}, {"Scale", "1000"}, {"Count", "9"}}));
    // The channel argument counts from 0 while the headings count from 1, so 1 picks the values
    // printed under "Channel 2".
    EXPECT_EQ(HardwarePrintUtil::parameterGroupHtml(three.get(), 1), rows({{"Mode", "Slow"}, {"Scale", "-0.25"}, {"Count", "8"}}));
    // A group without parameters gives an empty string, not a table without rows.
    menubase empty;
    empty.data.reset(new moduledata);
    EXPECT_EQ(HardwarePrintUtil::parameterGroupHtml(&empty, -1), QString());

    // Entries outside group boxes share one table; a group box title opens a new one under its heading.
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *loose = new QGridLayout;
    layout->addLayout(loose);
    auto *speed = new QSpinBox(&page);
    speed->setValue(5);
    // The spaces around the label are there to be trimmed: the expected cell is "Speed".
    loose->addWidget(new QLabel(" Speed ", &page), 0, 0);
    loose->addWidget(speed, 0, 1);
    auto *enabled = new QCheckBox("Enabled", &page);
    enabled->setChecked(true);
    // No label stands in column 0, so the check box's own text becomes the row's name and its
    // state the value, "Yes".
    loose->addWidget(enabled, 1, 1);
    auto *box = new QGroupBox("Drive & brake", &page);
    layout->addWidget(box);
    auto *inBox = new QGridLayout(box);
    auto *mode = new QComboBox(box);
    mode->addItems({"Slow", "Fast"});
    mode->setCurrentIndex(1);
    inBox->addWidget(new QLabel("Mode", box), 0, 0);
    inBox->addWidget(mode, 0, 1);
    // A field that shows nothing itself prints its parameter.
    auto *scaleField = new QWidget(box);
    inBox->addWidget(new QLabel("Scale", box), 1, 0);
    inBox->addWidget(scaleField, 1, 1);
    // Index 1 is Scale, whose only channel holds 1.5. The pair of null pointers must add no row
    // and do no harm.
    EXPECT_EQ(HardwarePrintUtil::formTableHtml({{speed, nullptr}, {enabled, nullptr}, {mode, nullptr},
                                                {scaleField, one->data->parameters.at(1).data()}, {nullptr, nullptr}}),
              rows({{"Speed", "5"}, {"Enabled", "Yes"}}) + "<h4>Drive &amp; brake</h4>" +
                  rows({{"Mode", "Fast"}, {"Scale", "1.5"}}));
    EXPECT_EQ(HardwarePrintUtil::formTableHtml({}), QString());
}

// Under the Chinese interface without a translation the preview still reads Chinese.
TEST_F(PrintPages, ThePreviewSpeaksTheInterfaceLanguage)
{
    language->value = 1;
    QString title, button, text;
    // The answerer must exist before the preview opens. It copies what it sees into locals,
    // because the checks run after the dialog has closed.
    ModalAnswerer answerer([&](QWidget *modal) {
        title = modal->windowTitle();
        for (QPushButton *candidate : modal->findChildren<QPushButton *>()) {
            // Close and buttons without text are passed over, which leaves the print button.
            if (candidate->text() != "Close" && !candidate->text().isEmpty())
                button = candidate->text();
        }
        if (auto *browser = modal->findChild<QTextBrowser *>())
            text = browser->toPlainText();
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    });
    HardwarePrintUtil::showPrintPreview(nullptr, QString(), HardwarePrintUtil::pageHtml("Rack <1>", "<p>body</p>"));
    EXPECT_EQ(title, QStringLiteral("打印预览"));
    EXPECT_EQ(button, QStringLiteral("打印"));
    // Only the beginning is compared, since the time that follows changes with each run. This is
    // the rendered text, so the title shows its angle brackets again.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Rack <1>\n打印时间: "))) << text.toStdString();
    language->value = 0;
    EXPECT_TRUE(HardwarePrintUtil::pageHtml("T", "").contains("<p>Printed at: "));
}

TEST_F(PrintPages, TheRackPageEscapesModulesAndLeavesTheLeftSideOut)
{
    frame->resize(1100, 600);
    frame->show();
    // Without a module really installed on the left, its absence from the page would prove
    // nothing.
    ASSERT_NE(frame->cpuModule()->installLeftSubModule("QV-COM", frame->cpuModule()->family, -1), nullptr);
    const QString cpuOnly = frame->printBody();
    EXPECT_EQ(cpuOnly.count("<h3>Slot "), 1) << cpuOnly.toStdString();
    EXPECT_TRUE(cpuOnly.contains("<h3>Slot 0 \u2014 "));
    EXPECT_FALSE(cpuOnly.contains("QV-COM")) << "the left side is not printed";

    // The press selects slot 1, and addSubModule then fills the selected slot, so the order
    // matters.
    frame->pressFrame(frame->cpuModule()->frameAtSlot(1), Qt::LeftButton);
    frame->addSubModule("QV-16DI");
    ASSERT_EQ(frame->cpuModule()->rightSubModules().size(), 1);
    // The outer spaces and the markup characters test trimming and escaping together in the
    // heading expected below.
    frame->cpuModule()->rightSubModules().first()->text = " Inputs <16> & more ";
    const QString body = frame->printBody();
    EXPECT_TRUE(body.contains("<h3>Slot 1 \u2014 Inputs &lt;16&gt; &amp; more</h3>")) << body.toStdString();
    // These groups must not appear as headings in any mix of upper and lower case.
    for (const char *group : {"Pulse_config", "pulsecount_config", "interrupt_config"})
        EXPECT_FALSE(body.contains(QString("<h4>%1</h4>").arg(group), Qt::CaseInsensitive)) << group;
}

} // namespace
