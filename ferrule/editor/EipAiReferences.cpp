#include "EipConfigWidget.h"

#include <ferrule/model/EipDeviceItem.h>

#include <QApplication>
#include <QDrag>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>

namespace {

const char kChatRoot[] = "ChartSessionRoot";
const char kAiDragMimeType[] = "darg_ai_project_tree";
const char kAiRefSeparator[] = "/r/n";
const QColor kAccent(0, 120, 215);

bool holdsChatRoot(const QWidget *w)
{
    return w && (w->objectName() == QLatin1String(kChatRoot) || w->findChild<QWidget *>(QLatin1String(kChatRoot)));
}

} // namespace


QString EipConfigWidget::deviceRefText(const EipDeviceItem *device) const
{
    if (!device || device->uniqueId < 0)
        return QString();
    const QString base = property("aiFramePath").toString().trimmed();
    return base.isEmpty() ? QString() : base + QStringLiteral("#device:") + QString::number(device->uniqueId);
}

QStringList EipConfigWidget::deviceRefsOf(const QList<EipDeviceItem *> &devices) const
{
    QStringList refs;
    for (const EipDeviceItem *d : devices) {
        const QString ref = deviceRefText(d);
        if (!ref.isEmpty() && !refs.contains(ref, Qt::CaseSensitive))
            refs.append(ref);
    }
    return refs;
}

QList<EipDeviceItem *> EipConfigWidget::selectedDeviceRefItems(EipDeviceItem *activeDevice) const
{
    QList<EipDeviceItem *> group;
    if (scene)
        for (QGraphicsItem *item : scene->selectedItems())
            if (auto *d = dynamic_cast<EipDeviceItem *>(item))
                if (!deviceRefText(d).isEmpty())
                    group.append(d);
    if (activeDevice && !group.contains(activeDevice) && !deviceRefText(activeDevice).isEmpty())
        group.append(activeDevice);
    std::stable_sort(group.begin(), group.end(), [](const EipDeviceItem *a, const EipDeviceItem *b) {
        return a->lane != b->lane ? a->lane < b->lane : a->slot < b->slot;
    });
    return group;
}

EipDeviceItem *EipConfigWidget::deviceFromRef(const QString &ref) const
{
    if (!ref.startsWith(QLatin1String("device:")))
        return nullptr;
    bool ok = false;
    const int id = ref.mid(7).toInt(&ok, 10);
    if (!ok)
        return nullptr;
    for (EipDeviceItem *d : allDeviceItems())
        if (d->uniqueId == id)
            return d;
    return nullptr;
}

QByteArray EipConfigWidget::deviceDetailBytes(const QString &ref) const
{
    const EipDeviceItem *d = deviceFromRef(ref);
    if (!d)
        return QByteArray();
    return QByteArray::number(d->doReroDadidi.size()) + ':' + d->doReroDadidi
           + QByteArray::number(d->userParameters.size()) + ':' + d->userParameters;
}

bool EipConfigWidget::sendDeviceRefsToAi(const QStringList &refs, EipDeviceItem *device, bool viaDrag)
{
    if (refs.isEmpty())
        return false;
    if (viaDrag) {
        auto *mime = new QMimeData;
        mime->setData(QLatin1String(kAiDragMimeType), refs.join(QLatin1String(kAiRefSeparator)).toUtf8());
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        const QPixmap picture = makeAiDragPixmap(device, refs.size(), font());
        drag->setPixmap(picture);
        drag->setHotSpot(QPoint(12, picture.height() / 2));
        return drag->exec(Qt::CopyAction, Qt::CopyAction) != Qt::IgnoreAction;
    }
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->metaObject()->indexOfMethod("insertFramePathsToCurrentAi(QStringList)") < 0)
            continue;
        bool done = false;
        if (QMetaObject::invokeMethod(top, "insertFramePathsToCurrentAi", Qt::DirectConnection, Q_RETURN_ARG(bool, done),
                                      Q_ARG(QStringList, refs))
            && done)
            return true;
    }
    return false;
}

bool isOverAiChatWindow(const QWidget *configWidget, const QPoint &point)
{
    const QWidget *own = configWidget ? configWidget->window() : nullptr;
    if (QWidget *w = QApplication::widgetAt(point)) {
        for (const QWidget *p = w; p; p = p->parentWidget())
            if (p->objectName() == QLatin1String(kChatRoot))
                return true;
        const QWidget *top = w->window();
        if (top && top != own && holdsChatRoot(top))
            return true;
    }
    for (const QWidget *top : QApplication::topLevelWidgets())
        if (top != own && top->isVisible() && holdsChatRoot(top) && top->frameGeometry().contains(point))
            return true;
    return false;
}

bool isOverAiChatInput(const QPoint &point)
{
    for (const QWidget *w = QApplication::widgetAt(point); w; w = w->parentWidget()) {
        const QString name = w->objectName();
        if (qstrcmp(w->metaObject()->className(), "ChartComposerInputShell") == 0
            || name == QLatin1String("ChartInputShell") || name == QLatin1String("ChartSessionComposer")
            || name == QLatin1String("ChartComposerInputShell"))
            return true;
    }
    return false;
}

QString aiDragBadgeText(int count) { return count < 2 ? QStringLiteral("E") : QString::number(qMin(count, 99)); }

QString aiDragLabel(const EipDeviceItem *device, int count)
{
    const QString title = device ? device->name : QStringLiteral("Device");
    const QString sub = device ? device->ip : QString();
    QString label = sub.isEmpty() ? title : QStringLiteral("%1  %2").arg(title, sub);
    if (count > 1)
        label = QStringLiteral("%1  +%2").arg(label).arg(count - 1);
    return label;
}

QPixmap makeAiDragPixmap(const EipDeviceItem *device, int count, const QFont &baseFont)
{
    const QString label = aiDragLabel(device, count);
    QFont font(baseFont);
    font.setWeight(75);
    font.setPointSize(qMax(font.pointSize(), 9));
    const QFontMetrics fm(font);
    const int w = qMin(fm.horizontalAdvance(label), 200);
    const int h = qMax(fm.height() + 12, 28);
    QPixmap pixmap(w + 40, h);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kAccent, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(QColor(255, 255, 255, 240));
    p.drawRoundedRect(QRectF(pixmap.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const QRectF badge(10, (h - 14) / 2, 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRoundedRect(badge, 3, 3);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(badge, Qt::AlignCenter, aiDragBadgeText(count));
    p.setPen(QColor(30, 30, 30));
    p.drawText(QRect(30, 0, w, h), Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(label, Qt::ElideRight, w));
    return pixmap;
}
