#include "Quillon.h"

#include <quillon/codewords/FixedInstructions.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLCFun.h>

#include <QCoreApplication>

#include <cstring>

using namespace CodeWord;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Quillon", text);
}

QString octal(int n)
{
    return QString::number(n, 8);
}

QString registerText(int byteAddress)
{
    return byteAddress >= SdByteBase ? QStringLiteral("SD%1").arg((byteAddress - SdByteBase) / 2)
                                     : QStringLiteral("D%1").arg(byteAddress / 2);
}

QString knStartText(int g)
{
    const int n = g & 0x3FFF;
    switch (g & 0xC000) {
    case KnAreaX: return QLatin1Char('X') + octal(n);
    case KnAreaY: return QLatin1Char('Y') + octal(n);
    case KnAreaM:
        return n >= FirstSpecialM ? QStringLiteral("SM%1").arg(n - FirstSpecialM) : QStringLiteral("M%1").arg(n);
    default: return QStringLiteral("S%1").arg(n);
    }
}

QString realText(quint32 bits)
{
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    QString text;
    for (int precision = 1; precision <= 9; ++precision) {
        text = QString::number(double(f), 'g', precision);
        if (text.toFloat() == f)
            break;
    }
    return QLatin1Char('E') + text;
}

} // namespace

Quillon::Quillon(PLC *plc, QByteArray code, QStringList &out)
    : plc(plc)
{
    out.clear();
    cursor = reinterpret_cast<const uchar *>(code.constData());
    m_end = cursor + (code.size() & ~1);
    while (remaining() >= 2 && decodeNext(out)) {
    }
    cursor = nullptr;
    m_end = nullptr;
}

bool Quillon::take(int *w)
{
    if (remaining() < 2) {
        truncated();
        *w = 0;
        return false;
    }
    *w = cursor[0] | cursor[1] << 8;
    cursor += 2;
    return true;
}

int Quillon::peek(int ahead) const
{
    const uchar *p = cursor + 2 * ahead;
    return p + 2 <= m_end ? (p[0] | p[1] << 8) : -1;
}

void Quillon::truncated()
{
    if (m_error.isEmpty())
        m_error = tr("The code ends inside an instruction");
}

void Quillon::unsupported(int w)
{
    const QString text = tr("发现未支持的指令 FNC %1").arg((w - 16) / 2);
    m_error = text;
    m_errorTitle = tr("指令转换失败");
}

bool Quillon::decodeNext(QStringList &out)
{
    int w = 0;
    take(&w);
    if (w == End) {
        out << QStringLiteral("END");
        return false;
    }
    bool handled = false;
    QString line = fixedInstruction(w, &handled);
    if (!handled)
        line = FNC_AppInstruct(w);
    if (!m_error.isEmpty())
        return false;
    if (line.isEmpty()) {
        unsupported(w);
        return false;
    }
    out << line;
    return true;
}

QString Quillon::fixedInstruction(int w, bool *handled)
{
    *handled = true;
    auto withOperands = [this](const char *name, int count) {
        QString line = QString::fromLatin1(name);
        for (int i = 0; i < count; ++i)
            line += QLatin1Char(' ') + operand();
        return line;
    };
    auto bareWord = [this] {
        int v = 0;
        take(&v);
        return v;
    };
    if (const FixedInstruction *row = CodeWord::fixedInstruction(quint16(w))) {
        const QString name = QString::fromLatin1(row->mnemonic);
        const int n = w & 0xFF;
        switch (row->form) {
        case OperandForm::None:
            return name;
        case OperandForm::BitAddress:
            return name + QLatin1Char(' ') + Get_bit_data(bareWord());
        case OperandForm::BitOperand:
        case OperandForm::Element:
            return withOperands(row->mnemonic, 1);
        case OperandForm::TimerConstant:
        case OperandForm::CounterConstant: {
            const int low = bareWord();
            const int highWord = bareWord();
            return QStringLiteral("%1 %2%3 K%4")
                .arg(name)
                .arg(row->form == OperandForm::TimerConstant ? QLatin1Char('T') : QLatin1Char('C'))
                .arg(n)
                .arg(qint32(quint32(low) | quint32(highWord) << 16));
        }
        case OperandForm::TimerRegister:
        case OperandForm::CounterRegister:
            return QStringLiteral("%1 %2%3 ")
                       .arg(name)
                       .arg(row->form == OperandForm::TimerRegister ? QLatin1Char('T') : QLatin1Char('C'))
                       .arg(n)
                + operand();
        case OperandForm::ResetNumber: {
            const int op = bareWord();
            if ((op & 0xFF00) == RstTimerOperand)
                return QStringLiteral("%1 T%2").arg(name).arg(op & 0xFF);
            if ((op & 0xFF00) == RstCounterOperand)
                return QStringLiteral("%1 C%2").arg(name).arg(op & 0xFF);
            return QString();
        }
        case OperandForm::RegisterNumber: {
            const int low = bareWord();
            const int highWord = bareWord();
            return QStringLiteral("%1 D%2").arg(name).arg((low & 0xFF) | (highWord & 0xFF) << 8);
        }
        case OperandForm::Level:
            return QStringLiteral("%1 K%2").arg(name).arg(bareWord());
        case OperandForm::Jump:
            return withOperands(row->mnemonic, 2);
        case OperandForm::CallFrame:
            return FB(w);
        case OperandForm::BlockCall: {
            QString line = name;
            if (peek() == CallFb) {
                cursor += 2;
                for (int i = 0; i < row->operands; ++i)
                    line += QLatin1Char(' ') + operand();
            }
            return line;
        }
        case OperandForm::Operands:
        case OperandForm::Pointers:
            return withOperands(row->mnemonic, row->operands);
        case OperandForm::Conversion:
            return withOperands(row->mnemonic, 4);
        }
    }
    const int n = w & 0xFF;
    if (isLabelMarker(quint16(w)))
        return QStringLiteral("P%1").arg(n);
    if (const int fb = fbHeaderNumber(quint16(w)))
        return QStringLiteral("FB%1").arg(fb);
    if (const int fc = fcHeaderNumber(quint16(w)))
        return QStringLiteral("FC%1").arg(fc);
    const int k = interruptIndex(quint16(w));
    if (k >= 0) {
        for (int i = 1; i < InterruptHeaderWords; ++i)
            bareWord();
        return QStringLiteral("I%1").arg(FirstInterrupt + k);
    }
    *handled = false;
    return QString();
}

QString Quillon::FB(int opcode)
{
    QStringList parts{QString::fromLatin1(CodeWord::fixedInstruction(quint16(opcode))->mnemonic)};
    for (int i = 0; i < CallFrameConstants; ++i)
        parts << operand();
    bool ok = false;
    const int count = parts.last().mid(1).toInt(&ok);
    if (ok && count > 0)
        parts << _FBC(count);
    return parts.join(QLatin1Char(' '));
}

QString Quillon::_FBC(int count)
{
    QStringList args;
    for (int i = 0; i < count && m_error.isEmpty(); ++i)
        args << operand();
    return args.join(QLatin1Char(' '));
}

QString Quillon::FNC_AppInstruct(int w)
{
    // The catalogue names the instruction: instructions first (with their
    // pulse forms), then functions, then function blocks, by code or by the
    // number of an overload.
    const PLCFun *entry = nullptr;
    QString name;
    auto list = [this](int family) {
        return plc ? plc->instructionList(family) : [family] {
            const QList<PLCFun *> defs = instructionList(quint32(family));
            return std::list<PLCFun *>(defs.begin(), defs.end());
        }();
    };
    for (const PLCFun *def : list(InstructionFamily::Instruction)) {
        if (def->code() == w) {
            entry = def;
            name = def->name();
            break;
        }
        if ((w & PulseFlag) && def->pulse() && def->code() == (w & ~PulseFlag) && !entry) {
            entry = def;
            name = def->name() + QLatin1Char('P');
        }
    }
    for (const int family : {int(InstructionFamily::Function), int(InstructionFamily::FunctionBlock)}) {
        if (entry)
            break;
        for (const PLCFun *def : list(family)) {
            if (def->code() == w && def->overloads().isEmpty()) {
                entry = def;
                name = def->name();
                break;
            }
            if (def->overloadById(w)) {
                entry = def;
                name = def->code() == w ? def->name() : QStringLiteral("%1@(id:%2)").arg(def->name()).arg(w);
                break;
            }
        }
    }
    if (!entry)
        return QString();
    if (entry->family() != InstructionFamily::Instruction && name == entry->name()) {
        // A block or function whose name is a fixed mnemonic or finds another
        // entry first (an instruction of that name) is written by its number,
        // so that the line assembles to these words again.
        const PLCFun *byName = plc ? plc->findBlockInstruction(name, InstructionFamily::All)
                                   : findInstruction(name, quint32(InstructionFamily::All));
        if (byName != entry || isFixedMnemonic(name.toLatin1().constData()))
            name = QStringLiteral("%1@(id:%2)").arg(name).arg(w);
    }

    QStringList parts{name};
    if (entry->family() == InstructionFamily::FunctionBlock)
        parts << operand();   // the instance number
    int count = entry->inputParamCount();
    if (entry->extensible() && entry->family() != InstructionFamily::Instruction) {
        // A count of inputs leads them; the destination follows.
        parts << operand();
        bool ok = false;
        count = parts.last().mid(1).toInt(&ok) + 1;
        if (!ok)
            return QString();
    }
    for (int i = 0; i < count && m_error.isEmpty(); ++i)
        parts << operand();
    return parts.join(QLatin1Char(' '));
}

QString Quillon::Get_bit_data(int address) const
{
    if (address < BitBaseX)
        return QStringLiteral("S%1").arg(address);
    if (address < BitBaseY)
        return QLatin1Char('X') + octal(address - BitBaseX);
    if (address < BitBaseT)
        return QLatin1Char('Y') + octal(address - BitBaseY);
    if (address < BitBaseC)
        return QStringLiteral("T%1").arg(address - BitBaseT);
    if (address < BitBaseM)
        return QStringLiteral("C%1").arg(address - BitBaseC);
    if (address < BitBaseSM)
        return QStringLiteral("M%1").arg(address - BitBaseM);
    return QStringLiteral("SM%1").arg(address - BitBaseSM);
}

QString Quillon::decodeVZOperand(int w0, int w1) const
{
    const int area = (w0 >> 8) - TagIndexed;
    const int a = (w0 & 0xFF) | (w1 & 0xFF) << 8;
    const int r = w1 >> 8;
    QString device;
    switch (area) {
    case IndexedAreaBit: device = Get_bit_data(a); break;
    case IndexedAreaData: device = registerText(a); break;
    case IndexedAreaTimer: device = QStringLiteral("T%1").arg(a / 4); break;
    default: device = QStringLiteral("C%1").arg(a / 4); break;
    }
    return device + QLatin1Char(r & 1 ? 'V' : 'Z') + QString::number(r / 2);
}

QString Quillon::operand()
{
    int w0 = 0;
    if (!take(&w0))
        return QString();
    int w1 = 0;
    if (!take(&w1))
        return QString();
    const int tag = w0 >> 8;
    const int tag2 = w1 >> 8;
    const int a = (w0 & 0xFF) | (w1 & 0xFF) << 8;
    auto twoMore = [this](int *w2, int *w3) { return take(w2) && take(w3); };
    int w2 = 0;
    int w3 = 0;
    switch (tag) {
    case TagConst:
        if (tag2 == TagReal) {
            if (!twoMore(&w2, &w3))
                return QString();
            return realText(quint32(a) | quint32(w2 & 0xFF) << 16 | quint32(w3 & 0xFF) << 24);
        }
        return QStringLiteral("K%1").arg(qint16(a));
    case TagConst32:
        if (!twoMore(&w2, &w3))
            return QString();
        return QStringLiteral("K%1").arg(qint32(quint32(a) | quint32(w2 & 0xFF) << 16 | quint32(w3 & 0xFF) << 24));
    case TagBit: {
        const int d = (w1 >> 9) & 0xF;
        return d == 0 ? Get_bit_data(a) : QStringLiteral("K%1").arg(d) + knStartText(a);
    }
    case TagReg:
        if (tag2 == TagReg)
            return registerText(a);
        if (tag2 == TagRegTimer)
            return QStringLiteral("T%1").arg(a / 4);
        if (tag2 == TagRegCounter)
            return QStringLiteral("C%1").arg(a / 4);
        if ((tag2 & 0xF0) == TagDataBit) {
            const int byteAddress = (w0 & 0xFF) | (w1 & 0xFF) << 8;
            return registerText(byteAddress) + QLatin1Char('.') + QString::number(tag2 & 0xF, 16).toUpper();
        }
        return QString();
    case TagLabel:
        return QStringLiteral("P%1").arg(a / 2);
    case TagString: {
        QByteArray bytes;
        int first = w0;
        int second = w1;
        for (;;) {
            const int kind = second >> 8;
            if (kind == TagConst) {
                if (first & 0xFF)
                    bytes += char(first & 0xFF);
                break;
            }
            bytes += char(first & 0xFF);
            if (second & 0xFF)
                bytes += char(second & 0xFF);
            if (kind != TagStringMore || peek() >> 8 != TagString || !take(&first) || !take(&second))
                break;
        }
        return QLatin1Char('\'') + QString::fromUtf8(bytes) + QLatin1Char('\'');
    }
    case TagIndexed + IndexedAreaBit:
    case TagIndexed + IndexedAreaData:
    case TagIndexed + IndexedAreaTimer:
    case TagIndexed + IndexedAreaCounter:
        return decodeVZOperand(w0, w1);
    case TagBReg:
        return QStringLiteral("B%1").arg(a);
    case TagFbData:
        return QStringLiteral("@%1.%2").arg(w1 & 0xFFF).arg(w0 & 0xFF);
    case TagFbVar:
        return QStringLiteral("#%1").arg(a);
    case TagIndirectWord:
        return QLatin1Char('*') + registerText(a);
    case TagIndirectBit:
        return QStringLiteral("*#%1").arg(a);
    case TagOffset: {
        if (!twoMore(&w2, &w3))
            return QString();
        const int n = (w0 & 0xFF) | (w1 & 3) << 8;
        const qint64 i = qint64((w1 >> 2) & 0x3F) << 32 | qint64(w2) << 16 | w3;
        return QStringLiteral("#%1[%2]").arg(n).arg(i);
    }
    default:
        return QString();
    }
}
