#pragma once

#include "modulebase.h"

#include <QPointer>
#include <QTabWidget>
#include <QTreeWidgetItem>
#include <QWidget>

class QLabel;
class moduleshowform;

// One module entry: its picture frame, its tree row and its data in one
// object. A frame's plain look comes from the strip that holds it; only the
// highlighted frame carries a style sheet of its own.
class moduleFrame : public QWidget, public modulebase, public QTreeWidgetItem
{
    Q_OBJECT
public:
    // The tree item type of every entry row.
    static constexpr int RowType = QTreeWidgetItem::UserType + 1;

    moduleFrame(const QString &name, const QString &folder, QWidget *parent = nullptr);
    ~moduleFrame() override;

    // The entry of a tree row, or null for a row that is none.
    static moduleFrame *fromItem(QTreeWidgetItem *item);

    void setSlotNumber(const QString &text);
    int slotNumber() const;
    // The number on the blue band above the picture: a sub-module's slot, 0 for a coupler.
    void showBandNumber(int number);
    void highlight();
    void unhighlight();
    void hideCaption();
    void showCaption();

    // The entry's pages in the page host.
    void showPages();
    void hidePages();
    // Whether the page host shows exactly this entry's pages.
    bool pagesShown() const;
    void notifyPagesShown();
    void setLanguage(int language);
    void restoreDefaults();
    void notifyScanFinished();
    void refreshPages();
    QByteArray pagesParameterData() const;
    int setPagesParameterData(const QByteArray &bytes);
    int pagesInputSize() const;
    int pagesOutputSize() const;

    QPointer<moduleshowform> showForm;  // the coupler's own picture strip
    QPointer<QTabWidget> pageHost;
    bool highlighted = false;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

    QLabel *ipLabel = nullptr;
    QLabel *nameLabel = nullptr;
    QLabel *pictureLabel = nullptr;

private:
    void makeFace();
    void reshowPages();
    void showGroupTitle();

    int slot = 0;
    int bandNumber = 0;
    bool bandHidden = false;
    bool nameHidden = false;
};
