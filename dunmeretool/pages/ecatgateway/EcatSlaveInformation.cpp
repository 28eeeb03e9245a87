/*
 * Builds the gateway's device description by loading an XML template from the tool's base folder,
 * editing it as a DOM tree and handing the bytes to saveExportFile. exportWithDialog asks for the
 * path and calls exportEsi, which puts the name and product code into the first device and uses
 * its TxPdo and RxPdo elements as placeholders. appendPdos inserts the generated PDOs in front of
 * a placeholder; the placeholders are removed only afterwards, because they mark the insertion
 * point. The small helpers create or change nodes of that one document.
 */
#include "EcatSlaveInformation.h"

#include "EcatModbusConfig.h"

#include <dunmeretool/shell/ExportFile.h>
#include <dunmeretool/shell/ToolState.h>

#include <QCheckBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTextStream>

namespace EcatSlaveInformation {

namespace {

// The notation used for indexes in the file, with lower-case digits and no padding: 0x1A00 + 10
// gives #x1a0a.
QString hex(int value) { return QStringLiteral("#x") + QString::number(value, 16); }

QDomElement textElement(QDomDocument &document, const QString &tag, const QString &text)
{
    QDomElement element = document.createElement(tag);
    element.appendChild(document.createTextNode(text));
    return element;
}

QDomElement createEntryElement(QDomDocument &document, const QString &name, const QString &index, int subIndex,
                               int bitLength, const QString &dataType)
{
    QDomElement entry = document.createElement(QStringLiteral("Entry"));
    entry.appendChild(textElement(document, QStringLiteral("Index"), index));
    entry.appendChild(textElement(document, QStringLiteral("SubIndex"), QString::number(subIndex)));
    entry.appendChild(textElement(document, QStringLiteral("BitLen"), QString::number(bitLength)));
    entry.appendChild(textElement(document, QStringLiteral("Name"), name));
    entry.appendChild(textElement(document, QStringLiteral("DataType"), dataType));
    return entry;
}

QDomElement createPdo(QDomDocument &document, bool input, const QString &index, const QString &name)
{
    QDomElement pdo = document.createElement(input ? QStringLiteral("TxPdo") : QStringLiteral("RxPdo"));
    // Directions are seen from the master: its inputs are what the slave transmits, so they are a
    // TxPdo on sync manager 3, and outputs are an RxPdo on 2.
    pdo.setAttribute(QStringLiteral("Sm"), input ? QStringLiteral("3") : QStringLiteral("2"));
    pdo.setAttribute(QStringLiteral("Mandatory"), QStringLiteral("true"));
    pdo.setAttribute(QStringLiteral("Fixed"), QStringLiteral("true"));
    pdo.appendChild(textElement(document, QStringLiteral("Index"), index));
    pdo.appendChild(textElement(document, QStringLiteral("Name"), name));
    return pdo;
}

// The PDOs of one kind before the placeholder, in table order, then the status or control word.
void appendPdos(const EcatModbusConfig &page, QDomDocument &document, const QDomNode &placeholder, bool input)
{
    if (placeholder.isNull())
        return;
    QDomNode parent = placeholder.parentNode();
    // Counts the PDOs written, not the table rows, so the indexes have no gaps: with inputs in
    // rows 0 and 2 and an output in row 1, the inputs get 0x1A00 and 0x1A01 and the output 0x1600.
    int k = 0;
    for (int row = 0; row < page.tableWidget->rowCount(); ++row) {
        // A negative index marks a row to skip; 0 to 3 are inputs, anything above is an output.
        const int index = page.functionIndex(row);
        if (index < 0 || (index <= 3) != input)
            continue;
        const QString name = page.rowName(row);
        QDomElement pdo = createPdo(document, input, hex((input ? 0x1A00 : 0x1600) + k), name);
        const QString entryIndex = hex((input ? 0x6000 : 0x7000) + k);
        const bool bits = page.checkAt(row, EcatModbusConfig::BitAccess) &&
                          page.checkAt(row, EcatModbusConfig::BitAccess)->isChecked();
        // Rounds the bit length up to whole 16-bit entries: 40 bits give 39 / 16 + 1 = 3, 16 bits
        // give 1. A length of 0 also gives 1, as -1 / 16 is 0.
        const int entries = (page.rowBitLength(row) - 1) / 16 + 1;
        for (int j = 0; j < entries; ++j)
            pdo.appendChild(createEntryElement(document, name + QLatin1Char('_') + QString::number(j), entryIndex,
                                               j + 1, 16, bits ? QStringLiteral("BITARR16") : QStringLiteral("UINT")));
        parent.insertBefore(pdo, placeholder);
        ++k;
    }
    const QCheckBox *word = input ? page.checkBox_state : page.checkBox_ctl;
    if (!word->isChecked())
        return;
    // This fixed index stays clear of the counted ones as long as a kind has at most 255 rows.
    QDomElement pdo = createPdo(document, input, input ? QStringLiteral("#x1Aff") : QStringLiteral("#x16ff"),
                                input ? QStringLiteral("slot_state") : QStringLiteral("slot_Ctl"));
    pdo.appendChild(createEntryElement(document, input ? QStringLiteral("slot_state_reg") : QStringLiteral("slot_ctl_reg"),
                                       input ? QStringLiteral("#x2002") : QStringLiteral("#x2001"), 0, 32,
                                       QStringLiteral("BITARR32")));
    parent.insertBefore(pdo, placeholder);
}

// A QDomElement refers to a shared node, so the by-value parameter still changes the document. An
// element without a child node stays empty.
void setText(QDomElement element, const QString &text)
{
    if (element.hasChildNodes())
        element.firstChild().setNodeValue(text);
}

void warn(const QString &text)
{
    QMessageBox::warning(nullptr, EcatModbusConfig::tr("错误"), text, QMessageBox::Ok);
}

} // namespace

bool exportEsi(const EcatModbusConfig &page, const QString &path)
{
    QFile templateFile(QDir(toolBaseDir()).filePath(QStringLiteral("Template/RED7384_Template.xml")));
    if (!templateFile.exists()) {
        warn(EcatModbusConfig::tr("模板文件丢失，创建文件失败"));
        return false;
    }
    if (!templateFile.open(QIODevice::ReadOnly))
        return false;
    QDomDocument document;
    if (!document.setContent(&templateFile)) {
        warn(EcatModbusConfig::tr("XML文件格式错误,打开失败"));
        return false;
    }
    templateFile.close();

    const QDomElement devices = document.documentElement()
                                    .firstChildElement(QStringLiteral("Descriptions"))
                                    .firstChildElement(QStringLiteral("Devices"));
    QDomElement device = devices.firstChildElement();
    if (!device.isNull()) {
        // White space goes from inside the name too, not just from its ends: "Slot A 1" becomes
        // "SlotA1".
        const QString name = page.lineEdit_name->text().remove(QRegularExpression(QStringLiteral("\\s")));
        QDomElement input;
        QDomElement output;
        // If a PDO tag occurs more than once, the last such element becomes the placeholder and
        // the others stay in the file.
        for (QDomElement child = device.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (child.tagName() == QLatin1String("Type")) {
                child.setAttribute(QStringLiteral("ProductCode"), QStringLiteral("#x") + page.lineEdit_code->text());
                setText(child, name);
            } else if (child.tagName() == QLatin1String("Name")) {
                setText(child, name);
            } else if (child.tagName() == QLatin1String("TxPdo")) {
                input = child;
            } else if (child.tagName() == QLatin1String("RxPdo")) {
                output = child;
            }
        }
        appendPdos(page, document, input, true);
        appendPdos(page, document, output, false);
        device.removeChild(input);
        device.removeChild(output);
    }

    QByteArray bytes;
    QTextStream stream(&bytes);
    stream.setCodec("UTF-8");
    document.save(stream, 4, QDomNode::EncodingFromDocument);
    // The stream buffers its output, so bytes is complete only after the flush.
    stream.flush();
    return saveExportFile(nullptr, path, bytes);
}

void exportWithDialog(EcatModbusConfig &page)
{
    const QString path = QFileDialog::getSaveFileName(
        &page, EcatModbusConfig::tr("选择文件"),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QStringLiteral("/Ethercatmodbusmaster.xml"),
        QStringLiteral("Template Files(*.xml)"));
    // The path is empty when the dialog was cancelled.
    if (!path.isEmpty())
        exportEsi(page, path);
}

} // namespace EcatSlaveInformation
