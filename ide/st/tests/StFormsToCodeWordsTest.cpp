// Every literal and form the ST front end takes is carried to the code words or refused at its ST
// line: none reaches the assembler to be refused there with an IL line only. Literals of every
// kind are drawn at random (fixed seeds) in their spellings, at and past the ends of their types,
// and put into the places a statement takes a value; what builds is assembled, and the forms
// whose value the language fixes run on the virtual machine with their values read back.
#include "StBlocksOnVmFixture.h"

#include <QRandomGenerator>

#include <cmath>
#include <cstring>

namespace {

// Each kind's variable, at a D register of its own, and a BOOL for the selections.
const QString kDeclarations = QStringLiteral(
    "VAR_GLOBAL g : BOOL AT %M0; x : BOOL AT %M1; s : SINT AT %D100; us : USINT AT %D101; bt : BYTE AT %D102; "
    "i : INT AT %D103; ui : UINT AT %D104; w : WORD AT %D105; d : DINT AT %D106; ud : UDINT AT %D108; "
    "dw : DWORD AT %D110; r : REAL AT %D112; t : TIME AT %D114; dt1 : DATE AT %D116; tod1 : TOD AT %D118; "
    "dat : DT AT %D120; str : STRING AT %D130; k : INT AT %D200; END_VAR\n"
    "VAR CONSTANT SQUARES : ARRAY[0..3] OF INT := [0, 1, 4, 9]; REALS : ARRAY[1..2] OF REAL := [1.5, -2.5]; "
    "LIMITS : ARRAY[0..1] OF DINT := [100000, -7]; N : INT := 3; HALF : REAL := 0.5; "
    "FLAGS : ARRAY[0..1] OF BOOL := [TRUE, FALSE]; END_VAR");

// The literals of one kind and the variables that take them.
struct LiteralKind
{
    const char *name;
    QStringList targets;
    QString (*draw)(QRandomGenerator &);
};

QString digits(QRandomGenerator &random, int count, const char *alphabet)
{
    const int size = int(std::strlen(alphabet));
    QString text;
    for (int n = 0; n < count; ++n)
        text += QLatin1Char(alphabet[random.bounded(size)]);
    return text;
}

// Digits with an underscore now and then, never first.
QString grouped(QRandomGenerator &random, int count, const char *alphabet)
{
    QString text = digits(random, count, alphabet);
    for (int at = text.size() - 1; at > 0; --at) {
        if (random.bounded(5) == 0)
            text.insert(at, QLatin1Char('_'));
    }
    return text;
}

QString integerLiteral(QRandomGenerator &random)
{
    switch (random.bounded(5)) {
    case 0: return QString::number(random.bounded(40000));
    case 1: return QString::number(random.generate64() % 5000000000ULL);
    case 2: return QStringLiteral("16#") + grouped(random, 1 + random.bounded(9), "0123456789ABCDEFabcdef");
    case 3: return QStringLiteral("2#") + grouped(random, 1 + random.bounded(34), "01");
    default: {
        const char *types[] = {"SINT", "USINT", "BYTE", "INT", "UINT", "WORD", "DINT", "UDINT", "DWORD"};
        return QStringLiteral("%1#%2").arg(QLatin1String(types[random.bounded(9)])).arg(random.bounded(70000));
    }
    }
}

QString realLiteral(QRandomGenerator &random)
{
    const QString whole = digits(random, 1 + random.bounded(4), "0123456789");
    const QString fraction = digits(random, 1 + random.bounded(4), "0123456789");
    const QString exponent = QStringLiteral("E%1%2").arg(random.bounded(2) ? "-" : "").arg(random.bounded(50));
    switch (random.bounded(6)) {
    case 0: return whole + QLatin1Char('.') + fraction;
    case 1: return whole + QLatin1Char('.') + fraction + exponent;
    case 2: return whole + exponent;  // no point
    case 3: return QLatin1Char('.') + fraction + exponent;
    case 4: return QStringLiteral("REAL#") + whole + QLatin1Char('.') + fraction;
    default: return QStringLiteral("1.0E-%1").arg(36 + random.bounded(12));  // about the smallest normal REAL
    }
}

QString timeLiteral(QRandomGenerator &random)
{
    const char *prefixes[] = {"T#", "TIME#", "t#", "time#"};
    const char *units[] = {"d", "h", "m", "s", "ms"};
    QString text = QLatin1String(prefixes[random.bounded(4)]);
    for (int unit = random.bounded(5), parts = 0; unit < 5 && parts < 3; unit += 1 + random.bounded(2), ++parts)
        text += QString::number(random.bounded(unit == 0 ? 60 : 100)) + QLatin1String(units[unit]);
    return text.endsWith(QLatin1Char('#')) ? text + QStringLiteral("5ms") : text;
}

QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString dateText(QRandomGenerator &random)
{
    return QStringLiteral("%1-%2-%3").arg(1965 + random.bounded(140)).arg(two(random.bounded(14))).arg(two(random.bounded(33)));
}

QString clockText(QRandomGenerator &random)
{
    return QStringLiteral("%1:%2:%3").arg(two(random.bounded(26))).arg(two(random.bounded(62))).arg(two(random.bounded(62)));
}

QString dateLiteral(QRandomGenerator &random)
{
    return QLatin1String(random.bounded(2) ? "D#" : "DATE#") + dateText(random);
}

QString timeOfDayLiteral(QRandomGenerator &random)
{
    return QLatin1String(random.bounded(2) ? "TOD#" : "TIME_OF_DAY#") + clockText(random);
}

QString dateAndTimeLiteral(QRandomGenerator &random)
{
    return QLatin1String(random.bounded(2) ? "DT#" : "DATE_AND_TIME#") + dateText(random) + QLatin1Char('-')
           + clockText(random);
}

QString stringLiteral(QRandomGenerator &random)
{
    const char *pieces[] = {"a", "Zz", " ", "$$", "$'", "$N", "$T", "$41", "9"};
    QString text = QStringLiteral("'");
    for (int n = random.bounded(6); n > 0; --n)
        text += QLatin1String(pieces[random.bounded(9)]);
    return text + QLatin1Char('\'');
}

QString boolLiteral(QRandomGenerator &random)
{
    const char *forms[] = {"TRUE", "FALSE", "true", "BOOL#1", "BOOL#0", "BOOL#TRUE"};
    return QLatin1String(forms[random.bounded(6)]);
}

// Named constants and the elements of constant arrays, by constant and by variable index.
QString namedConstant(QRandomGenerator &random)
{
    const char *forms[] = {"N", "SQUARES[2]", "SQUARES[k]", "SQUARES[k - 1]", "LIMITS[1]", "LIMITS[k]", "N * 2"};
    return QLatin1String(forms[random.bounded(7)]);
}

QString realConstant(QRandomGenerator &random)
{
    const char *forms[] = {"HALF", "REALS[1]", "REALS[k]", "HALF * 2.0"};
    return QLatin1String(forms[random.bounded(4)]);
}

const QStringList kIntegers = {"s", "us", "bt", "i", "ui", "w", "d", "ud", "dw"};

const LiteralKind kKinds[] = {
    {"integer", kIntegers, integerLiteral},
    {"REAL", {"r"}, realLiteral},
    {"TIME", {"t"}, timeLiteral},
    {"DATE", {"dt1"}, dateLiteral},
    {"TOD", {"tod1"}, timeOfDayLiteral},
    {"DT", {"dat"}, dateAndTimeLiteral},
    {"STRING", {"str"}, stringLiteral},
    {"BOOL", {"x"}, boolLiteral},
    {"named constant", kIntegers, namedConstant},
    {"REAL constant", {"r"}, realConstant},
};

// The places a statement takes a value: %1 the target, %2 the literal.
const char *const kPlaces[] = {
    "%1 := %2;",
    "%1 := MOVE(%2);",
    "%1 := SEL(g, %1, %2);",
    "IF %1 = %2 THEN k := 1; END_IF;",
    "IF %2 > %1 THEN k := 2; END_IF;",
    "%1 := MAX(%2, %1);",
};

class StFormsToCodeWords : public StBlocksOnVm
{
protected:
    // The program compiled: false with the errors; compiled, the assembler's errors, if any.
    bool compile(const QString &code, QStringList *errors, QString *assemblerErrors)
    {
        const std::unique_ptr<PLC> plc = StCompile::installedPlc();
        StCompile st(kDeclarations, plc.get());
        plc->resetTempAllocation();
        if (!st.compile(code)) {
            *errors = st.errors;
            return false;
        }
        m_il = QStringList{QStringLiteral("LD SM0"), st.ilText, QStringLiteral("END")}.join('\r');
        QString resolved;
        QString error;
        if (!ILLabelResolver::resolve(plc.get(), m_il, &resolved, &error)) {
            *assemblerErrors = error;
            return true;
        }
        m_bytes.clear();
        IL_compiled assembler(plc.get(), resolved, m_bytes, false);
        if (!assembler.succeeded())
            *assemblerErrors = assembler.errorText();
        return true;
    }

    // The program built and run one scan on the machine.
    bool run(const QString &code)
    {
        QStringList errors;
        QString assemblerErrors;
        if (!compile(code, &errors, &assemblerErrors) || !assemblerErrors.isEmpty()) {
            ADD_FAILURE() << code.toStdString() << "\n" << (errors.join('\n') + assemblerErrors).toStdString();
            return false;
        }
        Asm::Words words(size_t(m_bytes.size() / 2));
        std::memcpy(words.data(), m_bytes.constData(), size_t(m_bytes.size()));
        load(words);
        setBit(Asm::SM(0), true);
        scan();
        return true;
    }

    std::string il() const { return QString(m_il).replace('\r', '\n').toStdString(); }

private:
    QString m_il;
    QByteArray m_bytes;
};

// A refusal names the statement's ST line: "line: N" of the line the statement stands on.
bool namesItsLine(const QStringList &errors, int line)
{
    const QString mark = QStringLiteral("line: %1").arg(line);
    for (const QString &error : errors) {
        if (!error.contains(mark))
            return false;
    }
    return !errors.isEmpty();
}

TEST_F(StFormsToCodeWords, EveryFormBuildsOrIsRefusedAtItsLine)
{
    for (const quint32 seed : {1u, 2u, 3u}) {
        QRandomGenerator random(seed);
        for (const LiteralKind &kind : kKinds) {
            for (int n = 0; n < 40; ++n) {
                const QString literal = kind.draw(random);
                const QString target = kind.targets.at(random.bounded(kind.targets.size()));
                const QString place = QLatin1String(kPlaces[random.bounded(int(std::size(kPlaces)))]);
                // The statement on line 2, after one that builds.
                const QString code = QStringLiteral("k := 0;\n") + place.arg(target, literal);
                SCOPED_TRACE(QStringLiteral("%1, seed %2: %3").arg(QLatin1String(kind.name)).arg(seed).arg(code).toStdString());
                QStringList errors;
                QString assemblerErrors;
                if (!compile(code, &errors, &assemblerErrors))
                    EXPECT_TRUE(namesItsLine(errors, 2)) << errors.join('\n').toStdString();
                else
                    EXPECT_TRUE(assemblerErrors.isEmpty()) << assemblerErrors.toStdString() << "\n" << il();
            }
        }
    }
}

// The forms the assembler once refused with an IL line only: each builds with the value the
// language gives it, or is refused at its ST line with the reason.
TEST_F(StFormsToCodeWords, FormsOnceRefusedByTheAssemblerBuildOrAreRefusedAtTheirLine)
{
    const struct
    {
        const char *code;
        int reg;
        float value;
    } reals[] = {
        {"r := 2E3;", 112, 2000.0f},
        {"r := 15E-1;", 112, 1.5f},
        {"r := REAL#4E2;", 112, 400.0f},
        {"r := 1.17549436E-38 * 1.0E30;", 112, 1.17549436E-8f},
        {"r := 3.4E38;", 112, 3.4E38f},
        {"r := REALS[2];", 112, -2.5f},
    };
    for (const auto &c : reals) {
        SCOPED_TRACE(c.code);
        if (run(QString::fromLatin1(c.code))) {
            EXPECT_FLOAT_EQ(realAt(c.reg), c.value) << il();
        }
        EXPECT_TRUE(host.errors.empty()) << il();
    }
    const struct
    {
        const char *code;
        int reg;
        qint32 value;
    } words[] = {
        {"dt1 := D#1970-01-03;", 116, 2},
        {"dt1 := DATE#2000-03-01;", 116, 11017},
        {"dt1 := D#1970-01-01; dt1 := MAX(D#1970-01-03, dt1);", 116, 2},
        {"i := SQUARES[2];", 103, 4},
        {"i := SQUARES[3] + SQUARES[1] * N;", 103, 12},
        {"d := LIMITS[0];", 106, 100000},
        {"d := LIMITS[1] * 2;", 106, -14},
        // By a variable index the elements are laid out first and read as an array's.
        {"k := 2; i := SQUARES[k];", 103, 4},
        {"k := 3; i := SQUARES[k] + SQUARES[k - 2];", 103, 10},
        {"k := 0; d := LIMITS[k];", 106, 100000},
        {"k := 1; d := LIMITS[k] * 2;", 106, -14},
        {"FOR k := 0 TO 3 DO d := d * 10 + SQUARES[k]; END_FOR;", 106, 149},
    };
    for (const auto &c : words) {
        SCOPED_TRACE(c.code);
        if (run(QStringLiteral("d := 0; ") + QString::fromLatin1(c.code))) {
            EXPECT_EQ(c.reg == 103 ? qint32(qint16(d(c.reg))) : d32(c.reg), c.value) << il();
        }
        EXPECT_TRUE(host.errors.empty()) << il();
    }
    // A variable index outside a constant array reads nothing: the statement has no effect and
    // the operand error is reported, as for an array of variables.
    ASSERT_TRUE(run(QStringLiteral("i := 77; k := 4; i := SQUARES[k];")));
    EXPECT_EQ(qint16(d(103)), 77) << il();
    ASSERT_FALSE(host.errors.empty());
    EXPECT_EQ(host.errors[0].code, 6706);
    {
        SCOPED_TRACE("REALS[k]");
        if (run(QStringLiteral("k := 2; r := REALS[k];"))) {
            EXPECT_FLOAT_EQ(realAt(112), -2.5f) << il();
        }
    }

    const struct
    {
        const char *code;
        const char *message;
    } refused[] = {
        {"k := 0;\nr := 1.0E-38;", "REAL constant 1.0E-38 lies below the smallest normal REAL"},
        {"k := 0;\nr := -1.0E-39;", "REAL constant 1.0E-39 lies below the smallest normal REAL"},
        {"k := 0;\nr := 1.0E39;", "REAL constant 1.0E39 lies past the largest REAL"},
        {"k := 0;\nr := 1.0E-20 * 1.0E-20;", "lies below the smallest normal REAL"},
        {"k := 0;\nr := 1.0E30 * 1.0E30;", "lies past the largest REAL"},
        {"k := 0;\ndat := DT#2000-01-01-10:00:00;", "DT constant DT#2000-01-01-10:00:00 is not taken"},
        {"k := 0;\nd := 44751859490;", "Constant value 44751859490 is out of range"},
        {"k := 0;\nd := MOVE(16#A_6B6B_2F22);", "Constant value 44751859490 is out of range"},
        {"k := 0;\ntod1 := TOD#24:00:00;", "TOD constant TOD#24:00:00 is no time of day"},
        {"k := 0;\nstr := 'a$'b\"c';", "holds both quotes, a line end or a NUL"},
        {"k := 0;\nx := FLAGS[k];", "An element of the constant FLAGS is read, which the PLC cannot hold as a constant"},
        {"k := 0;\ndt1 := D#1970-13-03;", "DATE constant D#1970-13-03 is no date"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.code);
        QStringList errors;
        QString assemblerErrors;
        EXPECT_FALSE(compile(QString::fromLatin1(c.code), &errors, &assemblerErrors)) << assemblerErrors.toStdString();
        EXPECT_TRUE(namesItsLine(errors, 2)) << errors.join('\n').toStdString();
        EXPECT_TRUE(errors.join('\n').contains(QString::fromLatin1(c.message))) << errors.join('\n').toStdString();
    }
}

} // namespace

namespace {

class StConstantTablesInBlocks : public StOneBlockOnVm {};

// A function's and a function block's own constant array read by a variable index, laid out in
// the temporaries of the call; an index outside it reads nothing and is reported.
TEST_F(StConstantTablesInBlocks, AreReadByAVariableIndex)
{
    const struct
    {
        int programType;
        const char *call;
        qint16 value;
        bool outside;
    } rows[] = {
        {4, "D101 := Blk(3);", 9, false},
        {4, "D101 := 5; D101 := Blk(4);", 0, true},
        {3, "inst(x := 2); D101 := inst.y;", 4, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.call);
        const bool fb = row.programType == 3;
        const QString declarations =
            QStringLiteral("VAR_INPUT x : INT; END_VAR %1 VAR CONSTANT SQ : ARRAY[0..3] OF INT := [0, 1, 4, 9]; END_VAR")
                .arg(fb ? QStringLiteral("VAR_OUTPUT y : INT; END_VAR") : QString());
        QByteArray progCfg;
        const QByteArray code = assemble({row.programType, declarations,
                                          fb ? QStringLiteral("y := SQ[x];") : QStringLiteral("Blk := SQ[x];"),
                                          QString::fromLatin1(row.call)},
                                         &progCfg);
        ASSERT_FALSE(HasFailure());
        loadWithConfiguration(code, progCfg);
        ASSERT_FALSE(HasFatalFailure());
        host.errors.clear();
        scan();
        EXPECT_EQ(qint16(d(101)), row.value) << ilLines();
        EXPECT_EQ(!host.errors.empty(), row.outside) << ilLines();
    }
}

} // namespace
