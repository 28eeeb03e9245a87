// The PLC's register table: proposals held or refused as the registers other holders hold say, against an
// account of the registers written apart from the table.
#include <hardware/doc/FieldbusMapTable.h>
#include <hardware/fieldbushost/tests/Qv110Plc.h>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <tuple>

namespace {

// Who holds which register, by address space: M apart, B and D one space.
class RegisterAccount
{
public:
    // Both ends belong to the range, so a single register has start equal to end.
    struct Held
    {
        quint8 region;
        int start;
        int end;
    };
    // B5 and D5 therefore collide, while M5 collides with neither.
    static int spaceOf(quint8 region) { return region == FieldbusMapM ? 0 : 1; }

    // The holder of the lowest register of the range held by another key; empty when none is.
    QString holderIn(const QString &key, quint8 region, int start, int end) const
    {
        // The map is ordered by register, so the search starts at the first held one from start
        // on. Registers of the key itself are passed over: a holder may move to a range that
        // overlaps its old one.
        const auto &registers = m_registers[spaceOf(region)];
        for (auto it = registers.lower_bound(start); it != registers.end() && it->first <= end; ++it)
            if (it->second != key)
                return it->second;
        return QString();
    }
    void hold(const QString &key, Held held)
    {
        // Drops the old range first; moving from D10..D12 to D11 would otherwise leave D10 and D12
        // held. The new range is written without a check, so the caller must have found it free
        // with holderIn.
        release(key);
        for (int r = held.start; r <= held.end; ++r)
            m_registers[spaceOf(held.region)][r] = key;
        m_held[key] = held;
    }
    bool release(const QString &key)
    {
        const auto found = m_held.find(key);
        if (found == m_held.end())
            return false;
        for (int r = found->second.start; r <= found->second.end; ++r)
            m_registers[spaceOf(found->second.region)].erase(r);
        m_held.erase(found);
        return true;
    }
    const Held *heldBy(const QString &key) const
    {
        const auto found = m_held.find(key);
        return found == m_held.end() ? nullptr : &found->second;
    }
    // "D10..D12", "B5", "M7": a holder's registers as a refusal names them.
    QString addressOf(const QString &key) const
    {
        const Held &held = m_held.at(key);
        const QString letter = held.region == FieldbusMapM ? "M" : held.region == FieldbusMapB ? "B" : "D";
        if (held.start == held.end || held.region == FieldbusMapM)
            return letter + QString::number(held.start);
        // The repeated %1 takes the letter twice: D, 10 and 12 give "D10..D12".
        return QString("%1%2..%1%3").arg(letter).arg(held.start).arg(held.end);
    }
    std::set<std::tuple<QString, int, int, int>> all() const
    {
        std::set<std::tuple<QString, int, int, int>> held;
        for (const auto &[key, range] : m_held)
            held.emplace(key, range.region, range.start, range.end);
        return held;
    }

private:
    // Indexed by spaceOf. It must agree with m_held, so both change only in hold and release.
    std::map<int, QString> m_registers[2];
    std::map<QString, Held> m_held;
};

// Runs 4000 random steps against the table and the account side by side. Each proposal's expected
// verdict is worked out from the account alone, and after it both must hold the same ranges, which
// also shows that a refused proposal leaves its key's earlier range in place.
TEST(FieldbusMapTable, ProposalsAreHeldOrRefusedAsTheRegistersOthersHoldSay)
{
    Qv110Plc qv110;
    const PLC *plc = qv110.plc.get();
    // The steps below use 8000 as the length of both areas, so the test stops here if the PLC
    // differs.
    ASSERT_EQ(fieldbusMapLength(plc, FieldbusMapD), 8000);
    ASSERT_EQ(fieldbusMapLength(plc, FieldbusMapB), 8000);
    const int mLength = fieldbusMapLength(plc, FieldbusMapM);
    std::mt19937 random(1722);
    auto number = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    FieldbusMapTable table;
    RegisterAccount account;
    std::map<std::string, int> outcomes;
    for (int step = 0; step < 4000; ++step) {
        // Only eight keys, with most addresses between 0 and 40, make overlaps and moves frequent.
        const QString bindingKey = QString("k%1").arg(number(0, 7));
        const QString key = fieldbusMapKey("p", "i", bindingKey);
        if (number(0, 4) == 0) {
            // Both must agree on whether the key held anything; the next proposal's comparison
            // shows whether its registers were freed.
            EXPECT_EQ(table.take(key), account.release(key)) << step;
            continue;
        }
        // A region, its units and the address a holder proposes, at times past the area's end, of another
        // region or of another span.
        const quint8 region = quint8(std::initializer_list<int>{FieldbusMapM, FieldbusMapB, FieldbusMapD}.begin()[number(0, 2)]);
        const int span = region == FieldbusMapD ? number(1, 6) : 1;
        const int length = region == FieldbusMapM ? mLength : 8000;
        // One draw in ten lies around the area's end: with a length of 8000, start 7995 and six
        // units end at 8000, one past the last register.
        const int start = number(0, 9) == 0 ? number(length - 8, length + 2) : number(0, 40);
        int end = start + span - 1;
        const QString letter = region == FieldbusMapM ? "M" : region == FieldbusMapB ? "B" : "D";
        QString address = QString("%1%2").arg(number(0, 1) ? letter : letter.toLower()).arg(start);
        const int form = number(0, 9);
        if (region == FieldbusMapD && form < 4) {
            // For start 10 and three units, form 0 writes "D10..D13", one too many, and forms 1 to
            // 3 write "D10..D12"; the other forms give the start alone.
            const int shownEnd = form == 0 ? end + 1 : end;
            address = QString("D%1..D%2").arg(start).arg(shownEnd);
            end = shownEnd;
        }
        const bool otherRegion = form == 9;
        if (otherRegion)
            address = QString(region == FieldbusMapM ? "D%1" : "M%1").arg(start);
        FieldbusMapProposal proposal{"p", "i", bindingKey, {}, address};
        // The width has to fit the span, as three D registers make 48 bits.
        proposal.type.bitWidth = region == FieldbusMapM ? 1 : region == FieldbusMapB ? 8 : 16 * span;
        // An accepted proposal is expected to be stored by this call, since the table's bindings
        // are compared without a further step.
        const FieldbusMapVerdict verdict = table.validate(proposal, plc);
        SCOPED_TRACE(QString("step %1: %2 for %3 of %4 units").arg(step).arg(address, key).arg(span).toStdString());

        const char *outcome = "held";
        // The branches follow the order in which refusals take precedence: a proposal of the wrong
        // span that also runs past the end is expected to be refused for its span.
        if (otherRegion) {
            outcome = "other region";
            EXPECT_EQ(verdict.message, "the address region does not match the data type required for M/B/D");
        } else if (end - start + 1 != span) {
            outcome = "other span";
            EXPECT_EQ(verdict.message, "the address span does not match the length required for the type");
        } else if (end >= length) {
            outcome = "past the end";
            EXPECT_EQ(verdict.status, FieldbusMapStatus::OutOfRange);
            EXPECT_EQ(verdict.message, letter + " address out of range");
        } else if (const QString holder = account.holderIn(key, region, start, end); !holder.isEmpty()) {
            outcome = "held by another";
            EXPECT_EQ(verdict.status, FieldbusMapStatus::Overlap);
            // The message gives the other holder's whole range, not just the shared registers, and
            // the part of its key after the second bar.
            EXPECT_EQ(verdict.message, QString("the address is already bound to other address (%1 of p i %2)")
                                           .arg(account.addressOf(holder), holder.section('|', 2)));
        } else {
            EXPECT_TRUE(verdict.ok()) << verdict.message.toStdString();
            account.hold(key, {region, start, end});
        }
        ++outcomes[outcome];
        std::set<std::tuple<QString, int, int, int>> inTable;
        for (const FieldbusMapAllocatedBinding &binding : table.bindings())
            inTable.emplace(fieldbusMapKey(binding.pluginId, binding.instanceId, binding.bindingKey), binding.region,
                            binding.start, binding.end);
        // Asserts rather than expects, because once the two differ the later steps would no longer
        // mean anything.
        ASSERT_EQ(inTable, account.all());
    }
    // The draw reaches every outcome often.
    for (const char *outcome : {"held", "other region", "other span", "past the end", "held by another"})
        EXPECT_GT(outcomes[outcome], 40) << outcome;
}

} // namespace
