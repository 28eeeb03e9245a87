#pragma once

#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

// The one copy of the instruction and operand vocabulary that the IDE and the
// compiler library share: mnemonic lists and the literal and operand patterns.
// The tables other parts name (the IDE's mnemonic tables and shared patterns,
// the compiler library's vocabulary) are views of these. Everything is built
// on first use, never changed afterwards, and may be read from any thread.
// Patterns are compiled without options unless noted: matching is
// case-sensitive, callers that accept lower case upper-case first.
namespace PlcVocabulary {

// Where a contact stands in a rung: it opens a block, or joins the preceding
// contacts in series or in parallel.
enum RungPosition { Load, Series, Parallel };

// The bit contacts: normally open, normally closed, rising and falling edge.
enum ContactKind { Open, Closed, Rising, Falling };
QString contactMnemonic(ContactKind kind, RungPosition position);  // LD, ANI, ORP ...

// One comparison contact: a position, a width (16-bit, 32-bit "D",
// single-precision real "F") and one of six relations. The width prefixes
// differ per position: the OR family carries a single D in both its D and F
// forms ("ORD=", "FORD=").
struct ComparisonMnemonic
{
    enum Width { Word, DoubleWord, Real };

    QString mnemonic;  // "ANDD>="
    QString relation;  // ">="
    QString symbol;    // the text drawn inside the contact: "D>="
    RungPosition position;
    Width width;
};

// All 54, grouped by width, then relation, then position.
const std::vector<ComparisonMnemonic> &comparisonMnemonics();
// Each comparison mnemonic to its symbol, ordered by mnemonic.
const QMap<QString, QString> &comparisonSymbols();
// The instructions that open a new contact block: the four plain loads, then
// the load comparisons (16- and 32-bit forms of each relation), then the real
// loads. Exact and case-sensitive.
const QStringList &contactStartMnemonics();
// Modifiers of the result of the preceding contacts.
const QStringList &edgeModifierMnemonics();
// Instructions that run without a condition in front of them.
const QStringList &unconditionalMnemonics();

// Index registers V0..V7 and Z0..Z7 alone or as an index suffix ("D100V3").
const QRegularExpression &vIndexPattern();
const QRegularExpression &zIndexPattern();
// "#<Id>": a variable referred to by its numeric Id of one to three digits.
const QRegularExpression &varIdOperandPattern();
// An element of a variable by Id: "#<Id>[<index>]" with an optional ".<bit>".
const QRegularExpression &varIdElementPattern();
// A label P0..P999 (the caller bounds the number).
const QRegularExpression &labelPattern();
// A based integer, optionally behind a type prefix ending in '#': capture 1
// the base (2, 8, 10, 16), capture 2 the digits (upper-case hex and '_').
const QRegularExpression &basedIntegerPattern();

// Duration literals, matched ignoring case. The strict form captures the
// parts in 2; the signed form captures the sign in 2 and the body in 3; each
// match of the part pattern is a number (1) and its unit (3).
const QRegularExpression &durationPattern();
const QRegularExpression &signedDurationPattern();
const QRegularExpression &durationPartPattern();
// Times of day "hh:mm:ss" with an optional fraction of one to three digits,
// matched ignoring case, optionally behind "TOD#" or "TIME_OF_DAY#"; the prefix
// alone; the clock time without a prefix (exact case). The assembler reads a
// fraction of exactly three digits only.
const QRegularExpression &timeOfDayPattern();
const QRegularExpression &timeOfDayPrefixPattern();
const QRegularExpression &clockTimePattern();
const QRegularExpression &timeOfDayToTheMillisecondPattern();

// A unit of a duration literal; a literal lists its units by rising rank.
struct DurationUnit
{
    const char *name;  // lower case
    int rank;
    double milliseconds;
};
// The unit of that lower-case name, else null.
const DurationUnit *durationUnit(const QString &name);
// The separators of a clock time "hh:mm:ss.fff".
const QRegularExpression &clockSeparatorPattern();

} // namespace PlcVocabulary
