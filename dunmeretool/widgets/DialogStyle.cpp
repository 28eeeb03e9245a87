/*
 * Builds style sheet strings by filling colour placeholders in fixed templates; the functions keep
 * no state and leave applying the result to the caller.
 */
#include "DialogStyle.h"

// One arg call fills every occurrence of each placeholder: %1 for borders and grid lines, %2 for
// dialog and group backgrounds, %3 for headers and selected cells. The #tableWidget selectors
// repeat the table rules with higher specificity.
QString styledDialogSheet()
{
    return QStringLiteral(
               "QDialog{border:1px solid %1;background-color:%2;}"
               "QDialog QTableWidget,QDialog QTableWidget#tableWidget{border:1px solid %1;gridline-color:%1;"
               "background-color:#FFFFFF;outline:0;}"
               "QDialog QTableWidget::item,QDialog QTableWidget#tableWidget::item{border:none;border-right:1px solid %1;"
               "border-bottom:1px solid %1;color:#222222;}"
               "QDialog QTableWidget::item:selected,QDialog QTableWidget#tableWidget::item:selected{"
               "background-color:%3;color:#FFFFFF;border-right:1px solid %1;border-bottom:1px solid %1;}"
               "QDialog QHeaderView::section,QDialog QTableWidget QHeaderView::section,"
               "QDialog QTableWidget#tableWidget QHeaderView::section{background-color:%3;color:white;padding:4px;"
               "border:1px solid %1;}"
               "QDialog QGroupBox{border:1px solid %1;margin-top:6px;background-color:%2;}"
               "QDialog QTextBrowser,QDialog QTextEdit,QDialog QPlainTextEdit{border:1px solid %1;"
               "background-color:#FFFFFF;}")
        .arg(QStringLiteral("#B0C4DE"), QStringLiteral("#F5F5F5"), QStringLiteral("#2F7CF6"));
}

// The placeholders are numbered differently from styledDialogSheet: here %1 is the fill and %2 the
// border.
QString headerSectionSheet()
{
    return QStringLiteral("QHeaderView::section{background-color: %1;color: white;padding: 4px;border: 1px solid %2;}")
        .arg(QStringLiteral("#2F7CF6"), QStringLiteral("#B0C4DE"));
}
