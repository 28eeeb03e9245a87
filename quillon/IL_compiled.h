#pragma once

#include "ILTextTable.h"
#include "QuillonExport.h"
#include <plcmodel/stepmap.h>

#include <QHash>
#include <QPair>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <list>
#include <tuple>
#include <map>
#include <vector>

class PLC;
class PLCFun;

// The IL assembler: IL text and the target PLC in, 16-bit code words (low byte
// first) and the step map out. The constructor is the whole assembly. Every
// line that cannot be assembled exactly is an error; any error fails the
// assembly and leaves the output empty, so a shifted or partial program never
// reaches the PLC.
class QUILLON_EXPORT IL_compiled
{
public:
    struct Error
    {
        int line = 0;   // counted from 1 in the IL text
        QString text;
    };

    // Whether repeated lines give their words from the line cache, which rests while the program
    // repeats too few of its lines; Off assembles every line, with the same result.
    enum class Caching { Adaptive, Off };

    IL_compiled(PLC *plc, QString il, QByteArray &out, bool recordLines);
    IL_compiled(PLC *plc, QString il, QByteArray &out, bool recordLines, Caching caching);
    // As above; lineStarts receives, for each line of the text, the number of code words before it.
    IL_compiled(PLC *plc, QString il, QByteArray &out, bool recordLines, std::vector<int> *lineStarts);
    // As above, with the text given as its lines, which must stay valid during the construction.
    IL_compiled(PLC *plc, const std::vector<QStringView> &lines, QByteArray &out, bool recordLines,
                std::vector<int> *lineStarts);
    ~IL_compiled();
    IL_compiled(const IL_compiled &) = default;
    IL_compiled(IL_compiled &&) = default;
    IL_compiled &operator=(const IL_compiled &) = default;
    IL_compiled &operator=(IL_compiled &&) = default;

    std::list<QString> getGenerateCode() const { return generatedLines; }
    const std::map<QString, stepmap> &getStepMap() const { return stepMap; }

    [[nodiscard]] bool succeeded() const { return m_errors.isEmpty(); }
    const QVector<Error> &errors() const { return m_errors; }
    // "line %1: %2", one error a line.
    QString errorText() const;

private:
    struct FixedEntry;
    enum class Output { Out, Set, Rst, Pls, Plf };
    enum class Chain { General, CallFrame, Pointer };
    using Handler = void (IL_compiled::*)(const FixedEntry &entry, std::vector<int> &words);

    int compiled(QString il, QByteArray &out, std::vector<int> *lineStarts);
    template<typename NextLine>
    // lines: how many the text holds, so that the line cache is sized once.
    void assembleLines(NextLine nextLine, std::size_t lines, QByteArray &out, std::vector<int> *lineStarts);
    void beginBlock(const QString &name, const QString &marker, const QVector<int> &header);
    bool headerLine(const QString &line);
    // END and the blocks' end markers.
    enum class Mark : quint8 { None, End, Fend, Sret, Iret, Fbret };
    static Mark markOf(const QString &mnemonic);
    void endOfInstruction(Mark mark, std::size_t wordsBefore);

    // Handlers of the fixed mnemonics, each with the rows of its mnemonic.
    static const QHash<QString, FixedEntry> &fixedHandlers();
    void contact(const FixedEntry &entry, std::vector<int> &words);
    template<Output Kind>
    void output(const FixedEntry &entry, std::vector<int> &words);
    void singleWord(const FixedEntry &entry, std::vector<int> &words);
    void PLCPLF(const FixedEntry &entry, std::vector<int> &words);
    void callFrame(const FixedEntry &entry, std::vector<int> &words);
    void jump(const FixedEntry &entry, std::vector<int> &words);
    void dataInstruction(const FixedEntry &entry, std::vector<int> &words);
    void pointerInstruction(const FixedEntry &entry, std::vector<int> &words);
    void blockCall(const FixedEntry &entry, std::vector<int> &words);
    void ANY_TO_ANY(const FixedEntry &entry, std::vector<int> &words);
    void masterControlReset(const FixedEntry &entry, std::vector<int> &words);
    void LDComparisonCmd(const FixedEntry &entry, std::vector<int> &words);

    void GetApicode(const PLCFun *entry, QString &line, std::vector<int> &words);
    void GetApiFbcode(const PLCFun *entry, QString &line, std::vector<int> &words);
    void GetApiFccode(const PLCFun *entry, QString &line, std::vector<int> &words);
    void catalogueCall(const PLCFun *entry, bool functionBlock, std::vector<int> &words);

    // Operand chains: each encodes with the first kind that matches.
    bool generalOperand(const QString &op, Chain chain, std::vector<int> &words);
    bool typedOperand(const QString &op, int typeKind, int constantMode, bool allowOffset,
                      std::vector<int> &words);
    bool generalOperandChain(const QString &op, Chain chain, std::vector<int> &words);
    bool typedOperandChain(const QString &op, int typeKind, int constantMode, bool allowOffset,
                           std::vector<int> &words);

    // An operand's words depend only on its text, how it is read and the
    // target, so a text read the same way again reuses them. Only operands
    // that encoded without an error are kept: a faulty one fails at each use.
    // mode is the chain, or the constant mode and offset flag.
    template<typename Encode>
    bool cachedOperand(const QString &text, int typeKind, int mode, std::vector<int> &words, Encode encode);

    // Encoders; each appends nothing and reports the error when its text
    // does not have its form or a number is out of range.
    bool Get_bit_code(const QString &text, int *address);
    bool Get_Knbit_code(const QString &text, int *start);
    bool GetKnCode(const QString &text, std::vector<int> &words);
    bool GetRegcode(const QString &text, std::vector<int> &words);
    bool readConstant(const QString &text, qint64 *value);
    bool GetKHTCode(const QString &text, int mode, std::vector<int> &words);
    bool GetKHT32Code(const QString &text, std::vector<int> &words);
    bool GetECode(const QString &text, std::vector<int> &words);
    bool GetDbbitcode(const QString &text, std::vector<int> &words);
    bool GetRefAddressCode(const QString &text, std::vector<int> &words);
    bool GetFBVarCode(const QString &text, std::vector<int> &words);
    bool GetFBDataCode(const QString &text, std::vector<int> &words);
    bool GetZVVarCode(const QString &text, std::vector<int> &words);
    bool GetfunPcode(const QString &text, std::vector<int> &words);
    bool Getfunbitcode(const QString &text, std::vector<int> &words);
    bool GetOffsetCode(const QString &text, std::vector<int> &words);
    bool GetStringCode(const QString &text, std::vector<int> &words);

    const PLCFun *lookup(const QString &name, int families);
    int operandTypeKind(const PLCFun *entry, int index, const QString &operand);
    bool needOperands(int count);
    bool exactOperands(int count);
    void fail(const QString &text);
    bool invalidOperand(const QString &op);
    bool outOfRange(const QString &op);
    bool withinDevice(const char *area, qint64 number, const QString &op);

    bool recordLines = false;
    std::list<QString> generatedLines;
    PLC *plc = nullptr;
    std::map<QString, stepmap> stepMap;
    QVector<Error> m_errors;

    // State of one pass.
    std::vector<int> m_words;
    // The tokens of the current line. Their strings stay from line to line, so
    // that an unchanged token count allocates nothing.
    struct Tokens
    {
        QVector<QString> pool;
        int count = 0;
        int size() const { return count; }
        bool isEmpty() const { return count == 0; }
        const QString &at(int i) const { return pool.at(i); }
        const QString &first() const { return pool.at(0); }
        QString value(int i) const { return i >= 0 && i < count ? pool.at(i) : QString(); }
        void clear() { pool.clear(); count = 0; }
    };
    Tokens m_tokens;
    QString m_line;      // the current line, reused likewise
    QString m_scratch;
    int m_lineNumber = 0;
    stepmap *m_block = nullptr;
    stepmap m_rejectedBlock;         // takes the code of a refused duplicate block
    stepmap *m_network = nullptr;
    Mark m_endMark = Mark::Fend;
    bool m_endSeen = false;
    std::vector<bool> m_labelUsed;
    std::array<QHash<QString, const PLCFun *>, 8> m_lookupCache;   // by family set
    std::vector<std::pair<const char *, const struct DeviceArea *>> m_areaCache;
    QHash<QPair<const PLCFun *, int>, int> m_typeCache;   // by entry and operand index and bit flag
    // An operand's words: count of them from m_operandWords.
    struct CachedWords
    {
        int from = 0;
        int count = 0;
    };
    // Keyed by how the operand is read (two characters) and its text, which the table copies.
    ILTextTable<CachedWords> m_operandCache;
    std::vector<int> m_operandWords;
    QString m_operandKey;
    // Lines that assembled without an error, as views of the text being assembled: where their
    // words lie in m_words, which only grows during a pass, and what their mnemonic marks.
    // Cleared before that text goes.
    struct CachedLine
    {
        int from = 0;
        int count = 0;
        Mark mark = Mark::None;
    };
    ILTextTable<CachedLine> m_lineCache;
    // The line cache is used in rounds of lookups; a round with fewer hits than one lookup in 32
    // rests it for eight rounds' worth of lines, after which it is tried again.
    class CacheUse
    {
    public:
        static constexpr int Round = 4096;
        bool active()
        {
            if (m_resting == 0)
                return true;
            --m_resting;
            return false;
        }
        bool resting() const { return m_resting > 0; }
        void count(bool hit)
        {
            m_hits += hit ? 1 : 0;
            if (++m_lookups < Round)
                return;
            if (m_hits < Round / 32)
                m_resting = 8 * Round;
            m_lookups = 0;
            m_hits = 0;
        }

    private:
        int m_lookups = 0;
        int m_hits = 0;
        int m_resting = 0;
    };
    CacheUse m_lineUse;
    Caching m_caching = Caching::Adaptive;
};
