#pragma once

#include <QWidget>

class StEditForm;

// The gutters of the ST code widget; each forwards its painting and mouse events to the editor.
// In a namespace of their own: the HMI script editor's gutter, which Tavrel exports, is a
// LineNumberArea too, and in one program two classes of one name share one vtable.
namespace stedit {

class LineNumberArea : public QWidget
{
public:
    explicit LineNumberArea(StEditForm *editor);
    QSize sizeHint() const override { return QSize(45, 0); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StEditForm *editor;
};

class BreakpointArea : public QWidget
{
public:
    explicit BreakpointArea(StEditForm *editor);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    StEditForm *editor;
};

class FoldArea : public QWidget
{
public:
    explicit FoldArea(StEditForm *editor);
    QSize sizeHint() const override { return QSize(30, 0); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    StEditForm *editor;
};

} // namespace stedit
