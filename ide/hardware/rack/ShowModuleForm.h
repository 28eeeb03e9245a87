#pragma once

#include "ModuleShowForm.h"

#include <QList>
#include <QPointer>

class QHBoxLayout;
class QScrollArea;

// The rack diagram: every rack position side by side, then a stretch.
class ShowModuleForm : public moduleshowform
{
    Q_OBJECT
public:
    explicit ShowModuleForm(QWidget *parent = nullptr);
    ~ShowModuleForm() override;

    void addModuleFrame(QWidget *frame);
    int removeModuleFrame(QWidget *frame);
    void replaceModuleFrameAt(int position, QWidget *frame);
    QWidget *findModuleFrame(const QString &objectName);
    QWidget *moduleFrameAt(const QPoint &point);

    void addModuleWidget(QWidget *widget) override { addModuleFrame(widget); }
    int removeModuleWidget(QWidget *widget) override { return removeModuleFrame(widget); }
    void replaceModuleWidget(int index, QWidget *widget) override { replaceModuleFrameAt(index, widget); }
    QWidget *findModuleWidget(const QString &objectName) override { return findModuleFrame(objectName); }
    QWidget *moduleWidgetAt(const QPoint &point) override { return moduleFrameAt(point); }

    QHBoxLayout *row() const { return m_row; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *rowWidget() const { return m_rowWidget; }
    // While held, the frames taken out stay hidden until the hold ends: the window system still delivers
    // the press that opened a frame's menu to the frame after the menu's entry took it out.
    void holdRemovedFrames(bool hold);
    // Set while the diagram deletes its children, so the main module among them does not delete it again.
    bool isBeingDestroyed() const { return m_dying; }

private:
    void showNow(QWidget *frame);
    void dispose(QWidget *frame);

    QScrollArea *m_scroll = nullptr;
    QWidget *m_rowWidget = nullptr;
    QHBoxLayout *m_row = nullptr;
    bool m_dying = false;
    bool m_holdRemoved = false;
    QList<QPointer<QWidget>> m_removed;
};
