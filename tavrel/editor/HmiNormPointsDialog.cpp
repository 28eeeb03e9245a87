/*
 * Runs a modal dialog in which a polygon, pipe or polyline is edited as a list of points in 0..1
 * coordinates, both by mouse in a preview and as numbers in a table. The preview's point vector is
 * the working copy, and the table mirrors it row by row, so a point's index is also its row. Edits
 * in the preview reach the table through two callbacks, edits in the table are read back into the
 * preview, and a flag stops either from echoing. A regular polygon is generated from its side
 * count and locked until that mode is left. The caller's struct is written only after the dialog
 * is accepted.
 */
#include "HmiNormPointsDialog.h"

#include <hmi-schema/PropertyTexts.h>
#include <tavrel/paint/HmiPaintHelpers.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace {

// Looks the text up in the "HmiScreenEditor" translation context, so a translation filed under
// another context is not found.
QString trm(const char *text)
{
    return QCoreApplication::translate("HmiScreenEditor", text);
}

double clamp01(double v)
{
    return qBound(0.0, v, 1.0);
}

// Joins the points as "x,y" pairs with semicolons: (0, 0.5) and (1, 0.5) give "0,0.5;1,0.5".
QString pointsText(const QVector<Hmi::NormPoint> &points)
{
    QStringList entries;
    for (const Hmi::NormPoint &p : points)
        entries << hmiNormCoordText(p.x) + QLatin1Char(',') + hmiNormCoordText(p.y);
    return entries.join(QLatin1Char(';'));
}

// A point moved by `step` along the clockwise normal of a -> b.
Hmi::NormPoint offsetAlongNormal(const Hmi::NormPoint &a, const Hmi::NormPoint &b, const Hmi::NormPoint &from,
                                 double step, bool *ok)
{
    // With y growing downwards, (-dy, dx) is the direction turned clockwise. For a = (0, 0.5), b =
    // from = (1, 0.5) and a step of 0.16, dx is 1 and dy is 0, so the result is (1, 0.66).
    // Clamping can shorten the step at the border.
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    *ok = len > 1e-9;
    // Coinciding points have no direction, and dividing by their length would spoil the result;
    // the start point comes back unchanged and `ok` tells the caller.
    if (!*ok)
        return from;
    return Hmi::NormPoint{clamp01(from.x - dy / len * step), clamp01(from.y + dx / len * step)};
}

// The dialog reads and writes the public fields directly. Such writes neither repaint nor fire the
// callbacks, so whoever makes them must call update() and bring the table in line; only mouse and
// key edits report themselves.
class NormPointsPreview : public QWidget
{
public:
    explicit NormPointsPreview(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("normPointsPreview"));
        setMinimumSize(240, 200);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setToolTip(QCoreApplication::translate("QObject",
                                               "Drag vertices. Double-click an edge to insert. Delete removes selection."));
    }
    ~NormPointsPreview() override = default;

    // In drawing order. An index here is the identity used by the selection, the drag and the
    // table row, so an insert or removal must adjust the selected index as well.
    QVector<Hmi::NormPoint> points;
    // Adds the edge from the last point to the first, and raises the fewest points that Delete
    // leaves from 2 to 3.
    bool closed = true;
    // Stops mouse and key edits only; the dialog can still replace the points.
    bool readOnly = false;
    bool pipeMode = false;
    // Width divided by height of the plotted area.
    double aspect = 1.0;
    int selectedIndex = -1;
    // Called after the change is complete, since the receiver reads the points and the selected
    // index back. May be left empty.
    std::function<void()> pointsChanged;
    std::function<void()> selectionChanged;
    int dragIndex = -1;

    // Fits the largest centred rect of the wanted aspect inside a 16-pixel margin, which keeps
    // room for vertices on the border. A 240x200 widget leaves 208x168: aspect 1.6 gives 208x130,
    // while aspect 1 would need a height of 208 and is cut to 168x168.
    QRectF plotRect() const
    {
        const QRectF outer = QRectF(rect()).adjusted(16, 16, -16, -16);
        if (outer.width() <= 1 || outer.height() <= 1)
            return outer;
        const double ratio = aspect <= 0.05 ? 1.0 : aspect;
        double w = outer.width();
        double h = w / ratio;
        if (h > outer.height()) {
            h = outer.height();
            w = h * ratio;
        }
        return QRectF(outer.center().x() - w / 2, outer.center().y() - h / 2, w, h);
    }

    QPointF toPixel(const Hmi::NormPoint &p) const
    {
        const QRectF r = plotRect();
        return QPointF(r.left() + p.x * r.width(), r.top() + p.y * r.height());
    }

    // Inverse of toPixel, except that positions outside the plot stick to its border. A plot
    // without width or height gives 0 instead of a division by zero.
    Hmi::NormPoint toNorm(const QPointF &px) const
    {
        const QRectF r = plotRect();
        const double x = r.width() > 0 ? (px.x() - r.left()) / r.width() : 0;
        const double y = r.height() > 0 ? (px.y() - r.top()) / r.height() : 0;
        return Hmi::NormPoint{clamp01(x), clamp01(y)};
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (readOnly || event->button() != Qt::LeftButton) {
            QWidget::mousePressEvent(event);
            return;
        }
        setFocus();
        // A press away from every vertex gives -1 for both, which clears the selection and starts
        // no drag.
        selectedIndex = dragIndex = vertexAt(event->localPos());
        if (selectionChanged)
            selectionChanged();
        update();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        dragIndex = -1;
        QWidget::mouseReleaseEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (readOnly || event->button() != Qt::LeftButton) {
            QWidget::mouseDoubleClickEvent(event);
            return;
        }
        // A double-click on a vertex inserts nothing. As this handler does not pass on to the
        // press handler, no drag starts from the second click either.
        if (vertexAt(event->localPos()) >= 0)
            return;
        QPointF closest;
        const int segment = edgeAt(event->localPos(), &closest);
        if (segment < 0)
            return;
        // Taking the nearest point on the edge, not the cursor, leaves the outline as it was until
        // the new vertex is dragged. A pipe instead gets its vertex 0.12 off the edge, so that a
        // bend shows at once.
        Hmi::NormPoint p = toNorm(closest);
        if (pipeMode) {
            bool ok = false;
            const Hmi::NormPoint &a = points.at(segment);
            const Hmi::NormPoint &b = points.at((segment + 1) % points.size());
            p = offsetAlongNormal(a, b, p, 0.12, &ok);
        }
        // Also right for the closing edge: with 4 points that edge is segment 3, and the vertex
        // goes in at 4, between the last and the first. The selection is set before the callback
        // because the table refill selects that row.
        points.insert(segment + 1, p);
        selectedIndex = segment + 1;
        if (pointsChanged)
            pointsChanged();
        if (selectionChanged)
            selectionChanged();
        update();
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        // The upper bound matters because the Delete key can shorten the list while a button is
        // still held.
        if (readOnly || dragIndex < 0 || dragIndex >= points.size()) {
            QWidget::mouseMoveEvent(event);
            return;
        }
        points[dragIndex] = toNorm(event->localPos());
        if (pointsChanged)
            pointsChanged();
        update();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const bool deleteKey = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
        // At the minimum count the key is handed on like any other, so the shape never falls below
        // 3 points when closed or 2 when open.
        if (readOnly || !deleteKey || selectedIndex < 0 || selectedIndex >= points.size()
            || points.size() <= (closed ? 3 : 2)) {
            QWidget::keyPressEvent(event);
            return;
        }
        points.removeAt(selectedIndex);
        // The selection stays at the same index and so passes to the following vertex; after
        // removing the last of 4 points it moves from 3 to 2.
        if (selectedIndex >= points.size())
            selectedIndex = points.size() - 1;
        if (pointsChanged)
            pointsChanged();
        if (selectionChanged)
            selectionChanged();
        update();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), palette().base());
        const QRectF plot = plotRect();
        painter.setPen(QPen(palette().mid().color(), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(plot);
        if (points.isEmpty())
            return;
        QPolygonF pixels;
        for (const Hmi::NormPoint &p : points)
            pixels << toPixel(p);
        const QColor blue(QStringLiteral("#3B82F6"));
        painter.setPen(QPen(blue, pipeMode ? 4 : 2));
        if (closed && points.size() > 2) {
            painter.setBrush(QColor(59, 130, 246, 48));
            painter.drawPolygon(pixels);
        } else if (pipeMode && points.size() > 1) {
            // The bend radius is 6% of the shorter plot side but at least 8 pixels: a 208x130 plot
            // would give 7.8 and gets 8.
            const double radius = std::max(8.0, 0.06 * std::min(plot.width(), plot.height()));
            painter.setPen(QPen(blue, 5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(hmiPipeCenterPath(pixels, radius));
        } else {
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(pixels);
        }
        // Vertices come last so that they lie over the outline. Their labels count from 0, one
        // less than the table's default row numbers.
        for (int i = 0; i < pixels.size(); ++i) {
            const bool selected = i == selectedIndex;
            painter.setPen(QPen(QColor(QStringLiteral("#1E293B")), 1.5));
            painter.setBrush(selected ? QColor(QStringLiteral("#EF4444")) : QColor(Qt::white));
            const double r = selected ? 6 : 5;
            painter.drawEllipse(pixels.at(i), r, r);
            painter.setPen(QColor(QStringLiteral("#64748B")));
            painter.drawText(pixels.at(i) + QPointF(7, -7), QString::number(i));
        }
    }

private:
    // Measured in pixels, so the 9-pixel reach, wider than the drawn dot, is the same at every
    // widget size. Where vertices overlap, the lowest index wins.
    int vertexAt(const QPointF &pos) const
    {
        for (int i = 0; i < points.size(); ++i) {
            if (QLineF(toPixel(points.at(i)), pos).length() <= 9)
                return i;
        }
        return -1;
    }

    // Returns the nearest edge closer than 12 pixels, or -1, in which case `closest` is left
    // untouched. Each edge is tested at the projection of the position onto it, held between its
    // ends: for (0,0) to (100,0) and a position of (30,5), the factor is 3000 / 10000 = 0.3, so
    // the point is (30,0) at distance 5.
    int edgeAt(const QPointF &pos, QPointF *closest) const
    {
        const int n = points.size();
        if (n < 2)
            return -1;
        const int segments = closed ? n : n - 1;
        int best = -1;
        double bestDistance = 12;
        for (int i = 0; i < segments; ++i) {
            const QPointF a = toPixel(points.at(i));
            const QPointF b = toPixel(points.at((i + 1) % n));
            const QPointF d = b - a;
            const double lengthSquared = QPointF::dotProduct(d, d);
            QPointF c = a;
            // An edge of no length is measured at its start, which avoids dividing by zero.
            if (lengthSquared > 1e-9)
                c = a + d * qBound(0.0, QPointF::dotProduct(pos - a, d) / lengthSquared, 1.0);
            const double distance = QLineF(c, pos).length();
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
                *closest = c;
            }
        }
        return best;
    }
};

// Works on its own copy of the points, so cancelling needs no undo.
class NormPointsDialog : public QDialog
{
public:
    NormPointsDialog(QWidget *parent, const HmiNormPointsEdit &edit) : QDialog(parent)
    {
        // A kind that is neither polygon nor pipe is edited as an open polyline.
        m_isPolygon = edit.kind.compare(QLatin1String("Polygon"), Qt::CaseInsensitive) == 0;
        const bool isPipe = edit.kind.compare(QLatin1String("Pipe"), Qt::CaseInsensitive) == 0;
        m_sides = std::max(3, edit.sides);
        QVector<Hmi::NormPoint> points = Hmi::parseNormPoints(edit.points);
        // A polygon without points starts from the regular shape even when it is not regular, so
        // there are corners to drag.
        if (m_isPolygon && (edit.regular || points.isEmpty()))
            points = Hmi::regularPolygonPoints(m_sides, -90);
        if (points.isEmpty()) {
            if (isPipe)
                points = {{0, 0.5}, {1, 0.5}};
            else
                points = {{0, 0.5}, {0.35, 0.15}, {0.65, 0.85}, {1, 0.5}};
        }
        setWindowTitle(trm("Edit points"));
        resize(720, 420);
        auto *layout = new QVBoxLayout(this);
        auto *hint = new QLabel(
            isPipe ? trm("Normalized coordinates (0..1). Drag vertices in the preview, or edit the table. Add extends "
                         "perpendicular to the last segment; double-click an edge inserts a perpendicular stub. Delete "
                         "removes the selection.")
                   : trm("Normalized coordinates (0..1). Drag vertices in the preview, or edit the table. Double-click "
                         "an edge to insert; Delete removes the selection."),
            this);
        hint->setObjectName(QStringLiteral("hint"));
        layout->addWidget(hint);

        m_preview = new NormPointsPreview(this);
        // A missing or tiny aspect falls back to 1.6.
        m_preview->aspect = edit.aspect > 0.05 ? edit.aspect : 1.6;
        m_preview->closed = m_isPolygon;
        m_preview->pipeMode = isPipe;
        m_preview->points = points;
        m_preview->readOnly = m_isPolygon && edit.regular;

        auto *right = new QVBoxLayout;
        // These controls exist for polygons only; elsewhere both pointers stay null, hence the
        // checks in the methods below.
        if (m_isPolygon) {
            auto *row = new QHBoxLayout;
            m_regular = new QCheckBox(trm("Regular polygon"), this);
            m_regular->setObjectName(QStringLiteral("regular"));
            m_regular->setChecked(edit.regular);
            m_sidesBox = new QSpinBox(this);
            m_sidesBox->setObjectName(QStringLiteral("sides"));
            m_sidesBox->setRange(3, 64);
            m_sidesBox->setValue(m_sides);
            m_sidesBox->setEnabled(edit.regular);
            row->addWidget(m_regular);
            row->addWidget(new QLabel(trm("Sides"), this));
            row->addWidget(m_sidesBox);
            row->addStretch(1);
            right->addLayout(row);
        }
        m_table = new QTableWidget(0, 2, this);
        m_table->setHorizontalHeaderLabels({trm("X"), trm("Y")});
        m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_table->setSelectionMode(QAbstractItemView::SingleSelection);
        m_table->setMinimumWidth(200);
        right->addWidget(m_table);
        auto *top = new QHBoxLayout;
        top->addWidget(m_preview, 3);
        top->addLayout(right, 2);
        layout->addLayout(top, 1);
        auto *bottom = new QHBoxLayout;
        auto *add = new QPushButton(trm("Add"), this);
        add->setObjectName(QStringLiteral("add"));
        auto *remove = new QPushButton(trm("Delete"), this);
        remove->setObjectName(QStringLiteral("delete"));
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        bottom->addWidget(add);
        bottom->addWidget(remove);
        bottom->addStretch(1);
        bottom->addWidget(buttons);
        layout->addLayout(bottom);

        fillTable(-1);
        m_preview->pointsChanged = [this] {
            if (m_updating)
                return;
            leaveRegularMode();
            fillTable(m_preview->selectedIndex);
        };
        m_preview->selectionChanged = [this] {
            if (m_updating)
                return;
            // Keeps the row change from coming back through itemSelectionChanged.
            m_updating = true;
            selectRow(m_preview->selectedIndex);
            m_updating = false;
        };
        connect(m_table, &QTableWidget::itemChanged, this, [this] { tableEdited(); });
        connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
            if (m_updating)
                return;
            // Rows are selected whole and one at a time, so the top row of the first range is the
            // vertex index.
            const QList<QTableWidgetSelectionRange> ranges = m_table->selectedRanges();
            m_preview->selectedIndex = ranges.isEmpty() ? -1 : ranges.first().topRow();
            m_preview->update();
        });
        if (m_regular) {
            connect(m_regular, &QCheckBox::toggled, this, [this] { applyRegularMode(); });
            connect(m_sidesBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] {
                if (m_regular->isChecked())
                    applyRegularMode();
            });
            // The check box was set before its signal was connected, so the mode is applied once
            // by hand. It also regenerates a regular shape from the spin box, which holds at most
            // 64: 80 sides become 64.
            applyRegularMode();
        }
        connect(add, &QPushButton::clicked, this, [this, isPipe] { addPoint(isPipe); });
        connect(remove, &QPushButton::clicked, this, [this] { deletePoint(); });
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }

    // A regular polygon is generated again from its side count. Other kinds write `regular` as
    // false and a side count of at least 3, even if they came in with 0.
    void writeTo(HmiNormPointsEdit *edit) const
    {
        const bool regular = m_isPolygon && m_regular->isChecked();
        const int sides = m_sidesBox ? m_sidesBox->value() : m_sides;
        edit->points = pointsText(regular ? Hmi::regularPolygonPoints(sides, -90) : m_preview->points);
        edit->regular = regular;
        edit->sides = sides;
    }

private:
    void selectRow(int index)
    {
        if (index >= 0 && index < m_table->rowCount())
            m_table->selectRow(index);
        else
            m_table->clearSelection();
    }

    void fillTable(int selected)
    {
        // Each setItem emits itemChanged; without the flag, tableEdited would read the half-filled
        // table into the preview, with missing cells as 0.
        m_updating = true;
        const QVector<Hmi::NormPoint> &points = m_preview->points;
        m_table->setRowCount(points.size());
        for (int i = 0; i < points.size(); ++i) {
            m_table->setItem(i, 0, new QTableWidgetItem(hmiNormCoordText(points.at(i).x)));
            m_table->setItem(i, 1, new QTableWidgetItem(hmiNormCoordText(points.at(i).y)));
            m_table->setRowHeight(i, 26);
        }
        selectRow(selected);
        m_updating = false;
    }

    // Switching on replaces the present points with generated ones and drops the selection;
    // switching off only unlocks editing and leaves the generated corners as free points.
    void applyRegularMode()
    {
        const bool regular = m_regular && m_regular->isChecked();
        m_preview->readOnly = regular;
        if (m_regular)
            m_table->setEditTriggers(regular ? QAbstractItemView::NoEditTriggers
                                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                   | QAbstractItemView::AnyKeyPressed);
        if (m_sidesBox)
            m_sidesBox->setEnabled(regular);
        if (regular) {
            m_preview->points = Hmi::regularPolygonPoints(m_sidesBox->value(), -90);
            m_preview->selectedIndex = -1;
            fillTable(-1);
            m_preview->update();
        }
    }

    void leaveRegularMode()
    {
        if (m_regular && m_regular->isChecked()) {
            // Blocked so that the toggled signal does not run applyRegularMode as well as the
            // direct call below.
            m_regular->blockSignals(true);
            m_regular->setChecked(false);
            m_regular->blockSignals(false);
            applyRegularMode();
        }
    }

    // Rebuilds the whole list from the cells. Text that is no number counts as 0, and 1.7 as 1.
    void tableEdited()
    {
        if (m_updating)
            return;
        QVector<Hmi::NormPoint> points;
        const auto cell = [this](int row, int column) {
            const QTableWidgetItem *item = m_table->item(row, column);
            return item ? clamp01(item->text().toDouble()) : 0.0;
        };
        for (int row = 0; row < m_table->rowCount(); ++row)
            points.append(Hmi::NormPoint{cell(row, 0), cell(row, 1)});
        leaveRegularMode();
        m_preview->points = points;
        m_preview->update();
    }

    void addPoint(bool isPipe)
    {
        leaveRegularMode();
        QVector<Hmi::NormPoint> &p = m_preview->points;
        // The new point goes after the selected vertex, else after the table's current row, else
        // at the end. With 4 points, a selection of 1 gives index 2; no selection and no current
        // row give 0, which becomes 4.
        int a = m_preview->selectedIndex >= 0 ? m_preview->selectedIndex + 1 : m_table->currentRow() + 1;
        if (a <= 0 || a > p.size())
            a = p.size();
        const int b = a - 1;
        Hmi::NormPoint point{0.5, 0.5};
        // Turns off at a right angle from the segment that ends at the preceding point: a pipe
        // from (0, 0.5) to (1, 0.5) grows by (1, 0.66). If that segment has no length, the step
        // goes to the right.
        if (isPipe && b > 0) {
            bool ok = false;
            point = offsetAlongNormal(p.at(b - 1), p.at(b), p.at(b), 0.16, &ok);
            if (!ok)
                point = Hmi::NormPoint{clamp01(p.at(b).x + 0.16), p.at(b).y};
        } else if (isPipe && a == 1) {
            // After the first point there is no earlier segment to turn from, so the step goes
            // right: (0, 0.5) gives (0.16, 0.5).
            point = Hmi::NormPoint{clamp01(p.at(0).x + 0.16), p.at(0).y};
        } else if (a > 0) {
            // The small diagonal shift keeps the new vertex from hiding the one before it.
            point = Hmi::NormPoint{clamp01(p.at(b).x + 0.05), clamp01(p.at(b).y + 0.05)};
        }
        p.insert(a, point);
        m_preview->selectedIndex = a;
        fillTable(a);
        m_preview->update();
    }

    void deletePoint()
    {
        if (m_regular && m_regular->isChecked())
            return;
        QVector<Hmi::NormPoint> &p = m_preview->points;
        // Falls back to the current row, as adding does. Unlike adding, deleting does not leave
        // regular mode but is refused there, and it keeps the same minimum counts as the preview's
        // Delete key.
        const int index = m_preview->selectedIndex >= 0 ? m_preview->selectedIndex : m_table->currentRow();
        if (index < 0 || index >= p.size() || p.size() <= (m_isPolygon ? 3 : 2))
            return;
        p.removeAt(index);
        if (m_preview->selectedIndex >= p.size())
            m_preview->selectedIndex = p.size() - 1;
        fillTable(m_preview->selectedIndex);
        m_preview->update();
    }

    bool m_isPolygon = false;
    int m_sides = 3;
    // Set while code, not the user, changes the table; the handlers return at once when they see
    // it.
    bool m_updating = false;
    NormPointsPreview *m_preview = nullptr;
    QTableWidget *m_table = nullptr;
    QCheckBox *m_regular = nullptr;
    QSpinBox *m_sidesBox = nullptr;
};

} // namespace

// Gives up to four decimals without trailing zeros: 0.5 becomes "0.5", and 1 goes from "1.0000"
// through "1." to "1". QString::number always writes a decimal point whatever the locale, so the
// text cannot clash with the comma between coordinates.
QString hmiNormCoordText(double value)
{
    QString text = QString::number(value, 'f', 4);
    while (text.contains(QLatin1Char('.')) && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative such as -0.00001 rounds to "-0.0000" and is stripped to "-0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

// Blocks until the dialog closes. False means a null `edit` or a cancelled dialog, with nothing
// written; true means accepted, even if no point changed.
bool hmiEditNormPointsDialog(QWidget *parent, HmiNormPointsEdit *edit)
{
    if (!edit)
        return false;
    NormPointsDialog dialog(parent, *edit);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.writeTo(edit);
    return true;
}
