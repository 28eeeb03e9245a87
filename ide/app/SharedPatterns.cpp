#include "SharedPatterns.h"

const QRegularExpression vIndexPattern(QStringLiteral("^(?:V[0-7]|[a-zA-Z]+[0-9]+V[0-7])$"));
const QRegularExpression zIndexPattern(QStringLiteral("^(?:Z[0-7]|[a-zA-Z]+[0-9]+Z[0-7])$"));
const QRegularExpression varIdOperandPattern(QStringLiteral("^#[0-9]{1,3}$"));
const QRegularExpression basedIntegerPattern(QStringLiteral(".*(?:^|#)(2|8|10|16)#([0-9A-F_]+)$"));
const QRegularExpression ipv4AddressPattern(QStringLiteral(
    "^((25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)$"));
const QRegularExpression subnetMaskPattern(QStringLiteral(
    "^(254|252|248|240|224|192|128|0)\\.0\\.0\\.0$"
    "|^(255\\.(254|252|248|240|224|192|128|0))\\.0\\.0$"
    "|^(255\\.255\\.(254|252|248|240|224|192|128|0))\\.0$"
    "|^(255\\.255\\.255\\.(255|254|252|248|240|224|192|128|0))$"));

const QMap<QString, QString> PlcConfigSection = {
    {"MBMASTER", "SM80"}, {"MBSLAVE", "SM81"}, {"MTMASTER", "SM82"},
    {"MTSLAVE", "SM83"},  {"EIPSCAN", "SM84"},
};

const QByteArray archiveMagic = QByteArrayLiteral("REVERIVAR1");
const QByteArray archiveMetaTag = QByteArrayLiteral("META");
