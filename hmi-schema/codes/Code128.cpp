/*
 * Builds a one-row bar code: the text becomes a list of pattern numbers (start, characters,
 * checksum, stop), and each pattern is then spelled out as runs of dark and light modules between
 * two light margins.
 */
#include "CodeMatrix.h"

#include <QVector>

namespace {

// Bar and space widths of the values 0 to 105, then the stop pattern.
const char *const kPatterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

constexpr int kStartB = 104;
constexpr int kStop = 106;
constexpr int kQuiet = 4;

} // namespace

namespace Hmi {

CodeMatrix encodeCode128(const QString &text)
{
    QByteArray data;
    for (const char c : text.toUtf8()) {
        // A byte above 0x7F is negative or too large, depending on whether char is signed, and
        // fails this test both ways.
        if (c >= 0x20 && c <= 0x7E)
            data.append(c);
    }
    if (data.isEmpty())
        data = QByteArrayLiteral("HMI");

    QVector<int> values{kStartB};
    int sum = kStartB;
    for (int i = 0; i < data.size(); ++i) {
        const int v = data.at(i) - 32;
        values.append(v);
        // The start value counts once and each character by its position from 1. For "HMI" the
        // values are 40, 45 and 41, so 104 + 40 + 90 + 123 = 357, and 357 % 103 gives the check
        // value 48.
        sum += (i + 1) * v;
    }
    values.append(sum % 103);
    values.append(kStop);

    QByteArray modules(kQuiet, '\0');
    for (const int v : values) {
        // Each pattern starts dark. Those with six runs end light, so neighbours stay apart; the
        // stop's seventh run closes the code with a dark bar.
        bool dark = true;
        for (const char *w = kPatterns[v]; *w; ++w, dark = !dark)
            modules.append(QByteArray(*w - '0', dark ? '\1' : '\0'));
    }
    modules.append(QByteArray(kQuiet, '\0'));

    CodeMatrix m;
    m.width = modules.size();
    m.height = 1;
    m.modules = modules;
    return m;
}

} // namespace Hmi
