#pragma once

#include "DataItem.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QDomElement;
class menubase;
class modulePrms;
struct PageKind;
struct ValueItem;

// The catalogue-backed data of one module entry, coupler or sub-module.
class modulebase
{
public:
    enum CONNEST_TYPE { CONNEST_NET = 0, CONNEST_UART = 1 };

    // Reads the family's catalogue; the type's pages are made when first needed.
    modulebase(const QString &name, const QString &folder);
    ~modulebase();
    modulebase(const modulebase &) = delete;
    modulebase &operator=(const modulebase &) = delete;

    int kind = 0;  // 0 coupler, 1 sub-module
    CONNEST_TYPE connesttype = CONNEST_NET;
    // The connection the catalogue names for the type; a coupler added without an address gets it.
    CONNEST_TYPE catalogueConnection = CONNEST_NET;
    QString name;
    QString showName;
    QString description;
    QString folder;
    QString pixmapPath;
    QList<modulePrms *> params;
    QStringList menus;
    QList<menubase *> pages;  // the pages made so far (see makePages)
    QList<DataItem> dataPoints;
    int paramLen = 0;
    int maxSlotNum = 255;
    int maxInputSize = 255;
    int maxOutputSize = 255;
    int typeCode = 0;
    QString mac;
    QString connAddr;
    QString uartcom;
    int language = 255;

    // Applies the family's language file: 1 English, every other value Chinese.
    void loadTranslation(int language);

    // Most entries are never shown, so their pages are made only when shown,
    // reset or asked for image bytes of their tables. Made pages receive what
    // they would have received had they existed all along: the language, the
    // bytes offered to the entry and the end of a scan.
    void makePages();
    bool pagesMade() const { return made || !pages.isEmpty(); }
    bool hasTablePage() const;
    bool pagesAddToImage() const;
    // The bytes from the front of offered that the entry's pages take,
    // counted without making them.
    int shareLength(const QByteArray &offered) const;
    // Gives the entry the first length bytes of offered, the block from its
    // share on: made pages read them; until then the records take their
    // values and each table keeps its bytes as they came, unless a table
    // holds more records than the entry has slots: then the pages are made.
    // length is at least shareLength(offered).
    void takeShare(const QByteArray &offered, int length);
    // The entry's share: its pages' bytes, or while they are not made the
    // records' values and the tables' bytes as they came.
    QByteArray shareData() const;
    // Offers bytes to the made pages in order; returns the bytes they consumed.
    int offerToPages(const QByteArray &bytes);
    void markScanned() { scanned = true; }

private:
    QList<const PageKind *> pageKinds() const;
    void loadCatalogue();

    bool made = false;
    bool scanned = false;
    QByteArray composedShare() const;

    QList<QByteArray> heldTables;  // each table's bytes while the pages are not made
    bool holdsShare = false;
};

// The items of every value table below tables whose ID is id, in file order.
QList<ValueItem> readValueItems(const QDomElement &tables, const QString &id);

Q_DECLARE_METATYPE(modulebase::CONNEST_TYPE)

// True when the family catalogue gives the type a connection of its own (a coupler).
bool declaresOwnConnection(const QString &type, const QString &family);

// What tells whether an installation file changed: its modification time in
// nanoseconds and its size, from stat(); both -1 when it is no regular file.
// (QFileInfo's local modification time reads the time zone on every call,
// which costs more than a whole entry's catalogue look-up.)
struct FileStamp
{
    qint64 modified = -1;
    qint64 size = -1;
    bool isFile() const { return size >= 0; }
    bool operator==(const FileStamp &other) const { return modified == other.modified && size == other.size; }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};
FileStamp fileStamp(const QString &path);

// While one lives, fileStamp reads each file's stamp from disk once: the entries of a list loaded at once read
// their family's files as they were when the load began.
class FileStampMemo
{
public:
    FileStampMemo();
    ~FileStampMemo();
    FileStampMemo(const FileStampMemo &) = delete;
    FileStampMemo &operator=(const FileStampMemo &) = delete;

private:
    bool m_outermost;
};
