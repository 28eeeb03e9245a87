#pragma once

#include <QAbstractSlider>
#include <QRect>

// A horizontal slider drawn as a lead screw between two end stops; the nut
// marks the value and follows a left-button drag.
class AxisLeadScrewSlider : public QAbstractSlider
{
    Q_OBJECT
public:
    explicit AxisLeadScrewSlider(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QRect trackRect() const;
    int nutCenterX() const;
    bool isDragging() const { return m_dragging; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void moveToX(int x);

    bool m_dragging = false;
};
