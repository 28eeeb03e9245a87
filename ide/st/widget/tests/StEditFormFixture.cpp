/*
 * Gives the widget tests a ready editor and settings that do not leak from one test to the next.
 * SetUp points the global parameters at a file in a temporary directory, setSetting remembers the
 * old value before it writes, and TearDown undoes both. The static helpers count lines from 1,
 * while text blocks count from 0.
 */
#include "StEditFormFixture.h"

#include <app/Global.h>

#include <QApplication>
#include <QTextBlock>
#include <QTimer>

void StEditFormTest::SetUp()
{
    oldPath = Global::instance()->params.filePath();
    Global::instance()->params.setFilePath(dir.filePath(QStringLiteral("global_params.xml")));
}

void StEditFormTest::TearDown()
{
    // The values go back while the temporary path is still set; the old path returns only
    // afterwards.
    for (const auto &entry : saved)
        (void)Global::instance()->params.setValue(entry.first, entry.second);
    Global::instance()->params.setFilePath(oldPath);
}

void StEditFormTest::setSetting(const char *key, const QVariant &value)
{
    const QString k = QString::fromLatin1(key);
    // Only the first write of a key saves its value. A loop that sets 5, 6 and 12 still restores
    // what was there before 5.
    if (!saved.count(k))
        saved[k] = Global::instance()->params.value(k);
    ASSERT_TRUE(Global::instance()->params.setValue(k, value).ok());
}

std::unique_ptr<StEditForm> StEditFormTest::makeEditor(int mode, const QString &text)
{
    auto editor = std::make_unique<StEditForm>(mode);
    editor->resize(640, 480);
    editor->show();
    if (!text.isEmpty())
        editor->setTextSilently(text);
    highlightNow(*editor);
    QApplication::processEvents();
    return editor;
}

void StEditFormTest::highlightNow(StEditForm &editor)
{
    // Stopping the timer drops the pending delayed run, so the highlighting is done here and not a
    // second time later.
    editor.highlightDelayTimer()->stop();
    editor.applySyntaxHighlighting();
}

void StEditFormTest::placeCursor(StEditForm &editor, int line, int column)
{
    QTextCursor c(editor.document()->findBlockByNumber(line - 1));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
    editor.setTextCursor(c);
}

QString StEditFormTest::line(StEditForm &editor, int n)
{
    return editor.document()->findBlockByNumber(n - 1).text();
}

PLC_VAR_PTR makeVariable(const QString &name, qint32 typeKind, const QString &address)
{
    auto v = std::make_shared<PLC_Var>(nullptr, name, typeKind);
    if (!address.isEmpty())
        v->setAddress(address);
    return v;
}
