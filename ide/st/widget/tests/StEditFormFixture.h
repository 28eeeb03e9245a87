#pragma once

#include <st/widget/StEditForm.h>

#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <map>
#include <memory>

// A shown ST widget of a given mode with settings written to a private parameter file;
// every setting a test changes is put back afterwards.
class StEditFormTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void setSetting(const char *key, const QVariant &value);
    // A shown widget of 640 x 480 with the text, highlighted at once.
    std::unique_ptr<StEditForm> makeEditor(int mode, const QString &text = QString());
    static void highlightNow(StEditForm &editor);
    static void placeCursor(StEditForm &editor, int line, int column);
    static QString line(StEditForm &editor, int n);

private:
    QTemporaryDir dir;
    QString oldPath;
    std::map<QString, QVariant> saved;
};

PLC_VAR_PTR makeVariable(const QString &name, qint32 typeKind, const QString &address = QString());
