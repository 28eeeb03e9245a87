/*
 * These tests feed JSON variable tables to fillVariableChanges and selectVariableTab and check
 * what comes back. object() turns a literal into the input, and rows() runs the comparison on a
 * scratch table and reads the cells back as text, so an expectation is a plain list of rows. The
 * tab test also chains the two functions, passing the selected tabs on to the comparison.
 */
#include <agent/review/AiChangeReviewVariables.h>

#include <PrintQt.h>

#include <QJsonDocument>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace AiChangeReviewDialog;

namespace {

// Text that does not parse yields an empty object, so a typo in a literal shows up as missing
// variables, not as an error.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Reads all four cells of each row, so the filler must set an item in every column. The read-only
// check does not abort, so the rows are still returned.
QList<QStringList> rows(const QJsonObject &before, const QJsonObject &after)
{
    QTableWidget table(0, 4);
    fillVariableChanges(&table, before, after);
    QList<QStringList> out;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c) {
            cells << table.item(r, c)->text();
            EXPECT_FALSE(table.item(r, c)->flags() & Qt::ItemIsEditable);
        }
        out << cells;
    }
    return out;
}

} // namespace

TEST(VariableComparison, OneRowPerFieldThatDiffers)
{
    const QJsonObject before = object(R"({"vars": [
        {"name": "Speed", "type": "INT", "at": "D100", "init": "5", "comment": "set point"},
        {"name": "Old", "type": "BOOL", "at": "M1"},
        {"name": "Count", "type": "INT", "init": 3, "comment": "first"},
        {"name": "Count", "type": "DINT", "init": 3, "comment": "pieces"},
        {"name": " "}, "text"]})");
    const QJsonObject after = object(R"({"vars": [
        {"name": "SPEED", "type": "INT", "at": "D100 ", "init": "6", "comment": "Set point"},
        {"name": "New", "type": "BOOL", "at": "M1"},
        {"name": "count", "type": "DINT", "init": 4, "comment": "pieces"}]})");
    const QList<QStringList> expected{
        // A variable listed twice counts through its last entry; numbers count as empty.
        {"New", "added", "", R"({"at":"M1","name":"New","type":"BOOL"})"},
        {"Old", "removed", R"({"at":"M1","name":"Old","type":"BOOL"})", ""},
        // A name changed only in case is the same variable; the comment's case counts.
        {"SPEED", "init", "5", "6"},
        {"SPEED", "comment", "set point", "Set point"},
    };
    // The lists are compared in order: added, removed, then changed fields. "D100 " against "D100"
    // gives no row, and neither does Count, whose numeric init goes from 3 to 4.
    EXPECT_EQ(rows(before, after), expected);
    EXPECT_TRUE(rows(before, before).isEmpty());
}

TEST(VariableComparison, TheTabOfThePathIsCompared)
{
    const QJsonObject tabs = object(R"({"tabs": [
        "not a tab", {"tab": "Motors", "vars": [{"name": "M1"}]}, {"tab": "IO", "vars": [{"name": "X"}]}]})");
    // The tab name matches despite blanks and case, and the result carries only the variables,
    // without the tab's name.
    EXPECT_EQ(selectVariableTab(tabs, " io "), object(R"({"vars": [{"name": "X"}]})"));
    EXPECT_EQ(selectVariableTab(tabs, "Pumps"), tabs);
    EXPECT_EQ(selectVariableTab(tabs, ""), tabs);
    const QJsonObject flat = object(R"({"vars": [{"name": "A"}], "tabs": []})");
    EXPECT_EQ(selectVariableTab(flat, "IO"), flat);

    // A tab the backup does not hold has no variables there: all of the current ones are added.
    const QList<QStringList> added = rows(selectVariableTab(object(R"({"tabs": []})"), "IO"), selectVariableTab(tabs, "IO"));
    EXPECT_EQ(added, QList<QStringList>({{"X", "added", "", R"({"name":"X"})"}}));
}
