#pragma once

#include <dunmeretool/model/menubase.h>

#include <QObject>

class QVBoxLayout;
class modulePrms;

// The page of a module's catalogue parameters: one row of name and editor per
// parameter; its share of the parameter block is the values, big-endian, in
// catalogue order.
class General : public menubase
{
    Q_OBJECT
public:
    explicit General(QWidget *parent = nullptr);

    int attachModule(modulebase *entry) override;
    QByteArray parameterData() override;
    int setParameterData(const QByteArray &bytes) override;
    void restoreDefaults(bool updateEditors) override;
    void retranslatePage(int language) override;

    // The page's share lives in the entry's parameter records, so it can be
    // read and written before the page is made.
    static QByteArray valueBytes(const modulebase &entry);
    static int readValues(modulebase &entry, const QByteArray &bytes);
    static int valuesLength(const modulebase &entry);

private:
    void addRow(modulePrms *parameter);
    // One width for every parameter's label, the longest name's (and its edit mark) whole.
    void fitLabels();

    QVBoxLayout *rows;
};
