#include "MnemonicTables.h"

const QStringList ldContactStartMnemonics = {
    "LD",    "LDI",    "LDP",   "LDF",    "LD=",   "LDD=",   "LD>",   "LDD>",
    "LD<",   "LDD<",   "LD>=",  "LDD>=",  "LD<=",  "LDD<=",  "LD<>",  "LDD<>",
    "FLDD=", "FLDD>",  "FLDD<", "FLDD>=", "FLDD<=", "FLDD<>",
};

namespace {

QMap<QString, QString> buildComparisonSymbols()
{
    // The width prefixes differ per family: the OR family carries a single D
    // in both its D and F forms.
    struct Form { const char *ld; const char *andPrefix; const char *orPrefix; const char *symbol; };
    static const Form forms[] = {
        {"LD", "AND", "OR", ""},
        {"LDD", "ANDD", "ORD", "D"},
        {"FLDD", "FANDD", "FORD", "F"},
    };
    static const char *const operators[] = {"=", ">", "<", ">=", "<=", "<>"};

    QMap<QString, QString> map;
    for (const Form &form : forms) {
        for (const char *op : operators) {
            const QString symbol = QLatin1String(form.symbol) + QLatin1String(op);
            map.insert(QLatin1String(form.ld) + QLatin1String(op), symbol);
            map.insert(QLatin1String(form.andPrefix) + QLatin1String(op), symbol);
            map.insert(QLatin1String(form.orPrefix) + QLatin1String(op), symbol);
        }
    }
    return map;
}

} // namespace

const QMap<QString, QString> comparisonMnemonicSymbols = buildComparisonSymbols();
