#pragma once

#include <tavrel/editor/HmiEditCommon.h>
#include <tavrel/model/HmiModel.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>
#include <TestScreenshots.h>

#include <functional>

inline HmiConnection testConnection(const char *id, const char *driver, const char *link)
{
    HmiConnection c;
    c.id = QString::fromLatin1(id);
    c.driver = QString::fromLatin1(driver);
    c.link = QString::fromLatin1(link);
    return c;
}

// Runs `step` on the modal dialog that the next call opens, inside its loop.
inline void onNextModal(std::function<void(QDialog *)> step)
{
    QTimer::singleShot(0, [step] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog open";
            return;
        }
        step(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

template<typename W>
W *field(QDialog *dialog, const char *name)
{
    W *w = dialog->findChild<W *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

inline void pressOk(QDialog *dialog)
{
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

// Offscreen windows are never active, so ask the dialog which child it focused.
inline bool hasFocusIn(QDialog *dialog, QWidget *w)
{
    QWidget *focused = dialog->focusWidget();
    return focused && (focused == w || w->isAncestorOf(focused));
}

inline QStringList itemTexts(const QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Collects the warnings of the editors instead of showing the box.
struct WarningRecorder
{
    WarningRecorder()
    {
        hmiSetEditWarningHandler([this](QWidget *, const QString &text) { texts << text; });
    }
    ~WarningRecorder() { hmiSetEditWarningHandler({}); }
    QStringList texts;
};

// An offscreen picture of a dialog for looking at it by eye, when asked for.
inline void saveShot(QWidget *w, const char *name)
{
    QuorvantisTest::keepScreenshot(w, QString::fromLatin1(name) + QStringLiteral(".png"));
}
