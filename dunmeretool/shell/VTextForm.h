#pragma once

#include <QWidget>

class QBrush;
class QGraphicsScene;
class QGraphicsView;

// A small box showing one text turned by 90 degrees, read from bottom to top.
class VTextForm : public QWidget
{
    Q_OBJECT
public:
    explicit VTextForm(const QString &text, QWidget *parent = nullptr);

    void setTextBackground(const QBrush &brush);
    QGraphicsScene *scene() const { return textScene; }

private:
    QGraphicsView *graphicsView;
    QGraphicsScene *textScene;
};
