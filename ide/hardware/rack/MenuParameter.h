#pragma once

#include "ModuleData.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>

class QLabel;
class QWidget;

// One parameter of a module block, holding a value per channel and the field
// that shows each channel on a page.
class menuparameter : public QObject
{
    Q_OBJECT
public:
    struct ChannelEntry
    {
        int value = 0;
        QPointer<QWidget> widget;
    };

    explicit menuparameter(int channelCount, QObject *parent = nullptr);

    int editorKind = 0; // 0 spin box, 1 combo box, 2 double spin box
    QString name;
    QString displayText;
    QString valueTableId;
    QString dataType;
    int rangeMin = 0;
    int rangeMax = 0;
    int defaultValue = 0;
    // In value table order.
    QList<QPair<ValueItemPtr, int>> allowedValues;
    QMap<int, ChannelEntry> channelValues;
    bool changeable = true;
    int channelCount = 0;
    QPointer<QLabel> label;

    int channelValue(int channel);
    void setChannelValue(int channel, int value);
    QByteArray channelBytes(int channel);
    void resetAllChannels();
    void bindWidget(QWidget *field, int channel);
    void applyToChannels(int source, const QSet<int> &targets);
    // The text of the first allowed value equal to value; empty when none is.
    QString allowedText(int value) const;

    // Width in bytes of a data type's coding; 0 for a type that is not coded.
    static int codedWidth(const QString &dataType);
    static QByteArray encodeValue(const QString &dataType, int value);
    // Reads at position; bytes past the end read as 0.
    static int decodeValue(const QString &dataType, const QByteArray &bytes, int position);

public slots:
    void showContextMenu(const QPoint &point);
    void defaultValuetriggered(bool checked);
    void applyToOtherChannelsTriggered(bool checked);
    void valueChanged(int value);
    void valueChanged(double value);

private:
    // The entry of the field that sent the signal; null for another sender.
    ChannelEntry *senderEntry();
    void showValueIn(QWidget *field, int value);
    void markChanged();
};
