/*
 * Drives the modal editors for chart series, colour ranges, scene drivers and state tables, and
 * compares the text they write back. A test queues its steps with onNextModal before it calls the
 * dialog function, because that call returns only once the dialog is closed. The queued steps find
 * the table, change cells or press buttons as a user would, and finish with OK or a rejection.
 * After that the returned bool and the string or struct passed by pointer are checked. Calls with
 * a null target queue no steps, since they must return false without opening a dialog.
 */
#include "DialogTestSupport.h"

#include <tavrel/editor/HmiCompoundDialogs.h>
#include <tavrel/editor/HmiPropertyWidgets.h>

#include <PrintQt.h>

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace {

QTableWidget *tableOf(QDialog *d)
{
    return d->findChild<QTableWidget *>();
}

void click(QDialog *d, const char *button)
{
    field<QPushButton>(d, button)->click();
}

QLineEdit *cellEdit(QDialog *d, int row, int column)
{
    // findChild looks only below the cell widget, so this suits cells whose line edit sits inside
    // a container. A cell without a widget would be a null dereference.
    return tableOf(d)->cellWidget(row, column)->findChild<QLineEdit *>();
}

void setCell(QDialog *d, int row, int column, const char *text)
{
    // Works only for cells backed by a table item; cells that hold a widget are reached through
    // cellWidget.
    tableOf(d)->item(row, column)->setText(QString::fromUtf8(text));
}

// The tokens share one colour on purpose of the checks below: a written "warning" or "danger" can
// then only come from the token name, not from the resolved value.
HmiTheme theme()
{
    HmiTheme t;
    for (const char *token : {"primary", "warning", "danger", "lampOn"})
        t.colors.insert(QString::fromLatin1(token), QStringLiteral("#3B82F6"));
    return t;
}

} // namespace

TEST(CompoundDialogs, ChartSeries)
{
    HmiVarBindContext context;
    context.variableNames = QStringList{QStringLiteral("Tag1")};
    int setUp = 0;
    context.setUpCombo = [&setUp](QComboBox *) { ++setUp; };
    // A pick is returned only when the dialog asks for a "value", so a request for another kind
    // yields an empty name.
    context.browse = [](const QString &need) { return need == QLatin1String("value") ? QStringLiteral("Picked") : QString(); };
    QStringList editedNames;
    context.edit = [&editedNames](const QString &name) { editedNames << name; };
    context.create = [] { return QStringLiteral("Made"); };

    HmiChartSeriesEdit empty;
    ASSERT_TRUE(hmiEditChartSeriesDialog(nullptr, nullptr, theme(), context) == false);
    onNextModal([](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), "Edit chart series");
        EXPECT_EQ(tableOf(d)->rowCount(), 3);
        saveShot(d, "chart-series");
        pressOk(d);
    });
    ASSERT_TRUE(hmiEditChartSeriesDialog(nullptr, &empty, theme(), context));
    // Confirming an empty edit untouched writes the three starting rows, not an empty string.
    EXPECT_EQ(empty.series, "A=30,B=50,C=20");
    EXPECT_EQ(empty.colors, "primary,warning,danger");
    // One combo was set up for each of the three rows, and the earlier null call added none.
    EXPECT_EQ(setUp, 3);

    HmiChartSeriesEdit edited{QStringLiteral("P=1,Q=2,R=3"), QStringLiteral("red")};
    onNextModal([](QDialog *d) {
        QTableWidget *t = tableOf(d);
        // The first three rows cover the fallbacks. Row 0 has a variable but no label and is
        // written as Tag1=Tag1; row 1 has a label but no variable and becomes X=0; row 2 has
        // neither and is left out.
        setCell(d, 0, 0, "");
        t->cellWidget(0, 1)->findChild<QComboBox *>()->setCurrentText(QStringLiteral("Tag1"));
        t->cellWidget(1, 1)->findChild<QComboBox *>()->setCurrentText(QString());
        setCell(d, 1, 0, "X");
        setCell(d, 2, 0, "");
        t->cellWidget(2, 1)->findChild<QComboBox *>()->setCurrentText(QString());
        // Growing to 27 rows takes the generated labels past Z: row 25 would be Z, and row 26
        // starts again at A.
        while (t->rowCount() < 27)
            click(d, "add");
        EXPECT_EQ(t->item(26, 0)->text(), "A");
        // The default colours repeat after five places, so row 5 gets the first one, primary,
        // again.
        EXPECT_EQ(hmiColorEditValue(cellEdit(d, 5, 2)), "primary");
        t->cellWidget(3, 1)->findChild<QToolButton *>(QStringLiteral("browse"))->click();
        EXPECT_EQ(t->cellWidget(3, 1)->findChild<QComboBox *>()->currentText(), "Picked");
        // The picked name has to reach the bindCommitted property as well as the visible text.
        EXPECT_EQ(t->cellWidget(3, 1)->findChild<QComboBox *>()->property("bindCommitted").toString(), "Picked");
        t->cellWidget(3, 1)->findChild<QToolButton *>(QStringLiteral("edit"))->click();
        t->cellWidget(4, 1)->findChild<QToolButton *>(QStringLiteral("new"))->click();
        // The edit button must pass on the name just made by the new button, which editedNames
        // confirms later.
        t->cellWidget(4, 1)->findChild<QToolButton *>(QStringLiteral("edit"))->click();
        while (t->rowCount() > 6) {
            // Delete works on the current row, so the last row is selected before each click. This
            // leaves rows 0 to 5.
            t->setCurrentCell(t->rowCount() - 1, 0);
            click(d, "delete");
        }
        pressOk(d);
    });
    ASSERT_TRUE(hmiEditChartSeriesDialog(nullptr, &edited, theme(), context));
    EXPECT_EQ(edited.series, "Tag1=Tag1,X=0,D=Picked,E=Made,F=0");
    EXPECT_EQ(editedNames, QStringList({"Picked", "Made"}));
    // Only red was given, so the other rows use the default for their own index. Row 2 is dropped
    // along with its danger, and row 3 still writes lampOn.
    EXPECT_EQ(edited.colors, "red,warning,lampOn,#64748B,primary") << "a left-out row keeps later palette places";

    HmiChartSeriesEdit cancelled{QStringLiteral("A=1"), QString()};
    onNextModal([](QDialog *d) { d->reject(); });
    EXPECT_FALSE(hmiEditChartSeriesDialog(nullptr, &cancelled, theme(), context));
    EXPECT_EQ(cancelled.series, "A=1");
}

TEST(CompoundDialogs, ColourRanges)
{
    // Each case gives the starting text, the steps in the open dialog and the exact text expected
    // after OK. Empty text opens with three default ranges.
    const struct
    {
        const char *text;
        std::function<void(QDialog *)> step;
        const char *written;
    } cases[] = {
        {"", [](QDialog *d) { EXPECT_EQ(d->windowTitle(), "Edit color ranges"); saveShot(d, "color-ranges"); },
         "0,50,danger;50,100,warning;100,150,lampOn"},
        {"", [](QDialog *d) { click(d, "add"); }, "0,50,danger;50,100,warning;100,150,lampOn;150,200,primary"},
        {"", [](QDialog *d) {
             QTableWidget *t = tableOf(d);
             while (t->rowCount()) {
                 t->setCurrentCell(0, 0);
                 click(d, "delete");
             }
             // Delete on an empty table must do nothing, and the following add starts again from 0
             // because there is no previous end.
             click(d, "delete");
             click(d, "add");
         },
         "0,50,primary"},
        {"1e-07,2.5,red", [](QDialog *d) { EXPECT_EQ(tableOf(d)->item(0, 0)->text(), "1e-07"); }, "1e-07,2.5,red"},
        {"0,10,red;10,20,blue", [](QDialog *d) { cellEdit(d, 0, 2)->clear(); setCell(d, 1, 0, " low "); },
         "low,20,blue"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromLatin1(c.text);
        onNextModal([&c](QDialog *d) {
            c.step(d);
            pressOk(d);
        });
        ASSERT_TRUE(hmiEditColorRangesDialog(nullptr, &text, theme()));
        EXPECT_EQ(text, QString::fromLatin1(c.written));
    }
    EXPECT_FALSE(hmiEditColorRangesDialog(nullptr, nullptr, theme()));
}

TEST(CompoundDialogs, SceneDrivers)
{
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect id=\"fan\"/><g id=\"flow\"/></svg>";
    const QByteArray plain = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>";
    // A null svg means no drawing is loaded, a null hint means the hint is not compared, and a
    // null step confirms the dialog untouched. The written JSON has its keys in alphabetical
    // order, whatever order the input used.
    const struct
    {
        const char *src;
        const QByteArray *svg;
        const char *text;
        const char *hint;
        std::function<void(QDialog *)> step;
        const char *written;
    } cases[] = {
        {"", nullptr, "", "Assign a Scene SVG (src) before editing drivers.",
         [](QDialog *d) {
             auto *node = static_cast<QComboBox *>(tableOf(d)->cellWidget(0, 0));
             EXPECT_EQ(node->count(), 0);
             // With no ids to offer, the node name can still be typed in.
             node->setEditText(QStringLiteral("typed"));
         },
         R"([{"map":"opacity","max":100,"min":0,"node":"typed","var":""}])"},
        {"a.svg", &plain, R"([{"node":"x","var":"V","map":"spin","min":-5000000,"max":1.23456}])",
         "This SVG has no node ids. Add id attributes to parts that should animate, or type a node name.", nullptr,
         R"([{"map":"spin","max":1.23456,"min":-5000000,"node":"x","var":"V"}])"},
        {"a.svg", &plain, R"([{"node":"x","var":"V","map":"spin","min":0.0004,"max":1e7}])", nullptr,
         [](QDialog *d) { static_cast<QDoubleSpinBox *>(tableOf(d)->cellWidget(0, 4))->setValue(250.5); },
         R"([{"map":"spin","max":250.5,"min":0.0004,"node":"x","var":"V"}])"},
        {"a.svg", &svg, R"([{"node":"ghost","var":"Speed","map":"spin"}])",
         "Bind SVG nodes to tags. Saving writes the same drivers JSON the AI tools use.",
         [](QDialog *d) {
             auto *node = static_cast<QComboBox *>(tableOf(d)->cellWidget(0, 0));
             // The driver names a node the drawing lacks and a tag missing from the context. Both
             // are added to their lists after the known entries, so opening and confirming does
             // not lose the binding.
             EXPECT_EQ(itemTexts(node), QStringList({"fan", "flow", "ghost"}));
             auto *var = static_cast<QComboBox *>(tableOf(d)->cellWidget(0, 2));
             EXPECT_EQ(itemTexts(var), QStringList({"", "Level", "Speed"}));
             saveShot(d, "scene-drivers");
         },
         R"([{"map":"spin","max":100,"min":0,"node":"ghost","var":"Speed"}])"},
        {"a.svg", &svg, "not json", nullptr, nullptr, R"([{"map":"opacity","max":100,"min":0,"node":"","var":""}])"},
        {"a.svg", &svg, "", nullptr,
         [](QDialog *d) { static_cast<QComboBox *>(tableOf(d)->cellWidget(0, 1))->setEditText(QString()); }, "[]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        HmiSceneDriversEditContext context{QString::fromLatin1(c.src), c.svg ? *c.svg : QByteArray(),
                                           QStringList{QStringLiteral("Level")}};
        QString text = QString::fromLatin1(c.text);
        onNextModal([&c](QDialog *d) {
            if (c.hint) {
                EXPECT_EQ(field<QLabel>(d, "hint")->text(), QString::fromLatin1(c.hint));
            }
            if (c.step)
                c.step(d);
            pressOk(d);
        });
        ASSERT_TRUE(hmiEditSceneDriversDialog(nullptr, &text, context));
        EXPECT_EQ(text, QString::fromLatin1(c.written));
    }
}

TEST(CompoundDialogs, StateTable)
{
    HmiImagePickContext images;
    // The spaces around the file name check that it is trimmed before it is written.
    images.browse = [](QLineEdit *edit) { edit->setText(QStringLiteral("  lamp_on.png ")); };
    const struct
    {
        const char *text;
        std::function<void(QDialog *)> step;
        const char *written;
    } cases[] = {
        {"", [](QDialog *d) { saveShot(d, "state-table"); }, "0=#525252,,;1=#22C55E,,"},
        {"", [](QDialog *d) {
             click(d, "add");
             EXPECT_EQ(tableOf(d)->item(2, 0)->text(), "2");
             tableOf(d)->cellWidget(2, 2)->findChild<QToolButton *>(QStringLiteral("browse"))->click();
             // A state whose value is blank is dropped, so the result starts at 1. The added state
             // 2 has no colour, which leaves the first of its three fields empty.
             setCell(d, 0, 0, " ");
         },
         "1=#22C55E,,;2=,lamp_on.png,"},
        {"1=color:primary|text:On", [](QDialog *d) { EXPECT_EQ(cellEdit(d, 0, 1)->text(), "#3b82f6"); },
         "1=primary,,On"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromLatin1(c.text);
        onNextModal([&c](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), "Edit states");
            c.step(d);
            pressOk(d);
        });
        ASSERT_TRUE(hmiEditStateTableDialog(nullptr, &text, theme(), images));
        EXPECT_EQ(text, QString::fromLatin1(c.written));
    }
    EXPECT_FALSE(hmiEditStateTableDialog(nullptr, nullptr, theme(), images));
}
