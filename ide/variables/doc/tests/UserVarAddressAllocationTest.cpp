// The registers new user variables are given, over what holds registers as data: generated PLCs, rows, ladder
// operands and fieldbus bindings against an allocation written apart, register by register.
#include <variables/doc/UserVarAddressAllocation.h>

#include <plcmodel/DeviceArea.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PlcHostServices.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <set>

namespace K = PLC_TypeKind;

namespace {

// The two numbering spaces: M alone, B and D together.
enum class Space { M, BD };

// A type the generator declares, with the registers it takes and where it is given them, as the table of the
// user variables says: BOOL one M, a byte one B, anything else its words of D.
struct TypeOfCase
{
    const char *declaration;
    int span;
    char letter;
};

const TypeOfCase kTypes[] = {
    {"BOOL", 1, 'M'}, {"BYTE", 1, 'B'}, {"INT", 1, 'D'}, {"WORD", 1, 'D'}, {"DINT", 2, 'D'},
    {"REAL", 2, 'D'}, {"LREAL", 4, 'D'}, {"ARRAY[0..9] OF INT", 10, 'D'}, {"ARRAY[0..2] OF DINT", 6, 'D'},
};

// The registers an address names, when it names any.
struct Taken
{
    Space space;
    int first;
    int last;
};

// A generated address: its text and what it takes (nothing for a placeholder, an empty text or no register).
struct GeneratedAddress
{
    QString text;
    std::optional<Taken> taken;
};

class Generator
{
public:
    explicit Generator(unsigned seed) : m_random(seed) {}

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool oneIn(int n) { return between(1, n) == 1; }
    const TypeOfCase &type() { return kTypes[between(0, int(std::size(kTypes)) - 1)]; }

    // An address as a row, a variable or an operand may hold, its registers sized by the type.
    GeneratedAddress address(const TypeOfCase &type)
    {
        switch (between(0, 9)) {
        case 0:
            return {QString(), std::nullopt};
        case 1:
            return {oneIn(2) ? QStringLiteral("D8000") : QStringLiteral(" %d8000 "), std::nullopt};
        case 2:
            return {QStringLiteral("X%1").arg(between(0, 20)), std::nullopt};
        case 3: {
            const int first = between(90, 140);
            const int last = first + between(0, 6);
            // A range of one register is sized by the type, as a single address.
            const int end = last == first ? first + type.span - 1 : last;
            return {QStringLiteral("D%1..D%2").arg(first).arg(last), Taken{Space::BD, first, end}};
        }
        default: {
            static const char *const prefixes[] = {"M", "SM", "B", "D", "SD", "%d", "m", " D"};
            const QString prefix = QString::fromLatin1(prefixes[between(0, 7)]);
            const int number = between(95, 140);
            const QChar letter = prefix.trimmed().toUpper().right(1).at(0);
            const Space space = letter == QLatin1Char('M') ? Space::M : Space::BD;
            return {prefix + QString::number(number), Taken{space, number, number + type.span - 1}};
        }
        }
    }

private:
    std::mt19937 m_random;
};

PLC_DataType typeOf(const TypeOfCase &type)
{
    return PLC_DataType::fromDeclarationText(QString::fromLatin1(type.declaration));
}

// The allocation written apart: the taken registers as sets, the lowest free block found register by register.
class Oracle
{
public:
    void take(const std::optional<Taken> &taken)
    {
        if (!taken)
            return;
        for (int r = taken->first; r <= taken->last; ++r)
            registers(taken->space).insert(r);
    }

    // The address given, or the refusal.
    QString allocate(const TypeOfCase &type, int bound, bool *ok)
    {
        const Space space = type.letter == 'M' ? Space::M : Space::BD;
        const QString letter = QString(QLatin1Char(type.letter));
        if (bound < 100) {
            *ok = false;
            return QStringLiteral("No free %1 register range below hardware map start").arg(letter);
        }
        int first = 100;
        while (!freeBlock(space, first, type.span))
            ++first;
        if (first + type.span - 1 > bound) {
            *ok = false;
            return QStringLiteral("No free %1 register block for span %2").arg(letter).arg(type.span);
        }
        take(Taken{space, first, first + type.span - 1});
        *ok = true;
        return letter + QString::number(first);
    }

private:
    std::set<int> &registers(Space space) { return space == Space::M ? m_m : m_bd; }
    bool freeBlock(Space space, int first, int span)
    {
        for (int r = first; r < first + span; ++r) {
            if (registers(space).count(r))
                return false;
        }
        return true;
    }

    std::set<int> m_m;
    std::set<int> m_bd;
};

class UserVarAddressAllocation : public ::testing::Test
{
protected:
    UserVarAddressAllocation() { PlcHostServices::setNotifier([](const QString &, const QString &) {}); }
    ~UserVarAddressAllocation() override { PlcHostServices::reset(); }

    static std::unique_ptr<PLC> plcWithAreas(int m, int b, int d)
    {
        auto plc = std::make_unique<PLC>(nullptr, "Fam", "None", 1);
        plc->name = "PLC_1";
        plc->systemVars.clear();
        for (const auto &[name, length] : {std::pair<const char *, int>{"M", m}, {"B", b}, {"D", d}}) {
            auto *area = new DeviceArea;
            area->name = QString::fromLatin1(name);
            area->length = length;
            plc->areas.push_back(area);
        }
        return plc;
    }
    static PLC_VAR_PTR variable(PLC &plc, const QString &name, const TypeOfCase &type, const QString &address)
    {
        auto var = std::make_shared<PLC_Var>(&plc, name, typeOf(type));
        var->setAddress(address);
        return var;
    }
};

} // namespace

// Every variable asking for an address gets the lowest block of its region that nothing takes: not the PLC's
// variables (but those of the replaced rows), not the rows, not the ladder operands (an operand without an
// address by its name), not the fieldbus bindings of the user regions, not the request's own addresses; none
// at or past the map start or the area's end. 400 generated cases.
TEST_F(UserVarAddressAllocation, EachVariableGetsTheLowestBlockNothingTakes)
{
    Generator gen(20270102);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const int m = gen.oneIn(8) ? gen.between(50, 99) : gen.between(100, 220);
        const int d = gen.oneIn(8) ? gen.between(50, 99) : gen.between(100, 220);
        const int b = gen.oneIn(3) ? gen.between(100, 200) : 1000;
        std::unique_ptr<PLC> plc = plcWithAreas(m, b, d);
        plc->mapMStart = gen.oneIn(4) ? gen.between(100, 160) : 5000;
        plc->mapDStart = gen.oneIn(4) ? gen.between(100, 160) : 5000;
        Oracle oracle;
        UserVarAddressUsers users;
        static const char *const names[] = {"Speed", "Start", "Level", "Count", "Flag"};

        for (int i = gen.between(0, 3); i > 0; --i)
            users.replacedNames.insert(QString::fromLatin1(names[gen.between(0, 4)]).toUpper());
        for (std::vector<PLC_VAR_PTR> *list : {&plc->globalVars, &plc->systemVars}) {
            for (int i = gen.between(0, 4); i > 0; --i) {
                const TypeOfCase &type = gen.type();
                const GeneratedAddress address = gen.address(type);
                QString name = QString::fromLatin1(names[gen.between(0, 4)]);
                if (gen.oneIn(3))
                    name = " " + name.toLower();
                list->push_back(variable(*plc, name, type, address.text));
                if (!users.replacedNames.contains(name.trimmed().toUpper()))
                    oracle.take(address.taken);
            }
        }
        for (int i = gen.between(0, 5); i > 0; --i) {
            const TypeOfCase &type = gen.type();
            const GeneratedAddress address = gen.address(type);
            users.rows.push_back({address.text, "Row", typeOf(type)});
            oracle.take(address.taken);
        }
        for (int i = gen.between(0, 4); i > 0; --i) {
            const TypeOfCase &type = gen.type();
            const GeneratedAddress address = gen.address(type);
            if (gen.oneIn(2)) {
                users.ladderOperands.push_back({address.text, "Operand", typeOf(type)});
                oracle.take(address.taken);
            } else {
                // A device operand is bound with no address of its own: its name is the register.
                users.ladderOperands.push_back({QString(), address.text, typeOf(type)});
                oracle.take(address.taken);
            }
        }
        for (int i = gen.between(0, 3); i > 0; --i) {
            const int region = gen.between(0, 4);
            const qint64 start = gen.oneIn(6) ? -1 : gen.between(95, 140);
            const qint64 end = gen.oneIn(6) ? start - 1 : start + gen.between(0, 5);
            users.fieldbusBindings.push_back({region, start, end});
            if (region >= 1 && region <= 3 && start >= 0 && end >= start)
                oracle.take(Taken{region == 1 ? Space::M : Space::BD, int(start), int(end)});
        }

        std::vector<PLC_VAR_PTR> vars;
        std::vector<const TypeOfCase *> asking; // null where the variable keeps its address
        for (int i = gen.between(1, 8); i > 0; --i) {
            const TypeOfCase &type = gen.type();
            const GeneratedAddress address = gen.address(type);
            vars.push_back(variable(*plc, "New" + QString::number(i), type, address.text));
            const bool constant = gen.oneIn(8);
            if (constant)
                vars.back()->setKind(PLC_VarKind::Constant);
            const bool asks = !constant && !address.taken && !address.text.startsWith('X');
            asking.push_back(asks ? &type : nullptr);
            if (!constant)
                oracle.take(address.taken);
        }

        QStringList expected;
        bool expectedOk = true;
        QString expectedError;
        for (size_t i = 0; i < vars.size(); ++i) {
            if (!asking[i] || !expectedOk) {
                expected << vars[i]->address();
                continue;
            }
            const TypeOfCase &type = *asking[i];
            const int bound = type.letter == 'M'   ? std::min(m, plc->mapMStart - 1)
                              : type.letter == 'B' ? std::min({b, d, plc->mapDStart - 1})
                                                   : std::min(d, plc->mapDStart - 1);
            bool ok = false;
            const QString given = oracle.allocate(type, bound, &ok);
            if (ok) {
                expected << given;
            } else {
                expectedOk = false;
                expectedError = given;
                expected << vars[i]->address();
            }
        }

        QString error = "stale";
        EXPECT_EQ(allocateUserVarAddresses(*plc, users, vars, &error), expectedOk);
        EXPECT_EQ(error, expectedError);
        QStringList addresses;
        for (const PLC_VAR_PTR &var : vars)
            addresses << var->address();
        EXPECT_EQ(addresses, expected);
    }
}
