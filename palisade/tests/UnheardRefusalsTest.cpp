#include <palisade/gateway/UnheardRefusals.h>

#include <gtest/gtest.h>

using Hmi::UnheardRefusals;

namespace {

const QString kDisplay = QString(32, QLatin1Char('a'));
const QString kPeer = QStringLiteral("local|operator");

} // namespace

// What a display is owed stays until the connection its last toast went on answers that toast: an answer on another
// connection, to an older toast, or from another peer naming the identity ends nothing, and that peer is owed nothing.
TEST(UnheardRefusals, WhatADisplayIsOwedIsKeptUntilItsLastToastIsAnswered)
{
    UnheardRefusals kept;
    kept.keep(kDisplay, kPeer, QStringLiteral("carried"), 0);
    kept.keep(kDisplay, kPeer, QStringLiteral("written"), 10);
    kept.keep(kDisplay, kPeer, QStringLiteral("carried"), 20);
    EXPECT_EQ(kept.owed(kDisplay, kPeer, 30), (QStringList{QStringLiteral("written"), QStringLiteral("carried")}));
    EXPECT_TRUE(kept.owed(kDisplay, QStringLiteral("local|other"), 30).isEmpty());
    EXPECT_TRUE(kept.owed(QString(32, QLatin1Char('b')), kPeer, 30).isEmpty());
    kept.heard(1, 1);
    kept.told(kDisplay, kPeer, 1, 1);
    kept.told(kDisplay, kPeer, 1, 2);
    struct Answer
    {
        quint64 connection;
        quint64 toast;
    };
    for (const Answer &answer : {Answer{2, 2}, Answer{1, 1}, Answer{1, 3}, Answer{0, 0}}) {
        kept.heard(answer.connection, answer.toast);
        EXPECT_EQ(kept.owed(kDisplay, kPeer, 40).size(), 2) << answer.connection << ' ' << answer.toast;
    }
    kept.heard(1, 2);
    EXPECT_TRUE(kept.owed(kDisplay, kPeer, 40).isEmpty());
    EXPECT_EQ(kept.size(), 0);

    // Told on two connections, an answer on either ends it; a refusal kept since is owed whatever came before.
    kept.keep(kDisplay, kPeer, QStringLiteral("carried"), 50);
    kept.told(kDisplay, kPeer, 3, 4);
    kept.told(kDisplay, kPeer, 5, 6);
    kept.keep(kDisplay, kPeer, QStringLiteral("written"), 50);
    kept.heard(3, 4);
    EXPECT_EQ(kept.owed(kDisplay, kPeer, 50).size(), 2);
    kept.told(kDisplay, kPeer, 3, 7);
    kept.told(kDisplay, kPeer, 5, 8);
    kept.heard(3, 7);
    EXPECT_TRUE(kept.owed(kDisplay, kPeer, 50).isEmpty());

    for (int i = 0; i < 10; ++i)
        kept.keep(kDisplay, kPeer, QString::number(i), 60);
    EXPECT_EQ(kept.owed(kDisplay, kPeer, 60), (QStringList{QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                                                           QStringLiteral("9")}));
}

// Identities are named in clear: a display with no next connection, a peer naming ever new identities and many peers
// each keep at most what the bounds allow, a peer's flood takes no other peer's place, and a refusal past its age
// is told no more.
TEST(UnheardRefusals, WhatIsKeptIsBoundedInCountAndAge)
{
    UnheardRefusals kept;
    kept.keep(kDisplay, kPeer, QStringLiteral("told"), 0);
    for (int i = 0; i < 1000; ++i)
        kept.keep(QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')), QStringLiteral("local|flood"), QStringLiteral("x"), 1);
    EXPECT_EQ(kept.size(), 1 + UnheardRefusals::kMaxPerPeer);
    EXPECT_EQ(kept.owed(kDisplay, kPeer, 2), QStringList{QStringLiteral("told")});
    for (int i = 0; i < 1000; ++i)
        kept.keep(kDisplay, QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256), QStringLiteral("x"), 3);
    EXPECT_EQ(kept.size(), UnheardRefusals::kMaxDisplays);

    UnheardRefusals aging;
    aging.keep(kDisplay, kPeer, QStringLiteral("told"), 1000);
    EXPECT_EQ(aging.owed(kDisplay, kPeer, 1000 + UnheardRefusals::kKeptMs).size(), 1);
    EXPECT_TRUE(aging.owed(kDisplay, kPeer, 1001 + UnheardRefusals::kKeptMs).isEmpty());
    EXPECT_EQ(aging.size(), 0);
    // A refusal again keeps the display's others as long.
    aging.keep(kDisplay, kPeer, QStringLiteral("first"), 0);
    aging.keep(kDisplay, kPeer, QStringLiteral("second"), UnheardRefusals::kKeptMs);
    EXPECT_EQ(aging.owed(kDisplay, kPeer, 2 * UnheardRefusals::kKeptMs).size(), 2);
}

// What its peer's older pages are owed is told to each of them that asks within the span of the last refusal, to no
// other peer, and apart from what a named display of the peer is owed.
TEST(UnheardRefusals, WhatOlderPagesAreOwedIsToldWithinItsSpanToTheirPeerOnly)
{
    UnheardRefusals kept;
    kept.keep(QString(), kPeer, QStringLiteral("carried"), 0);
    kept.keep(QString(), kPeer, QStringLiteral("written"), 10);
    kept.keep(kDisplay, kPeer, QStringLiteral("display's"), 10);
    EXPECT_TRUE(kept.owedToOlderPages(QStringLiteral("local|other"), 20).isEmpty());
    const QStringList both{QStringLiteral("carried"), QStringLiteral("written")};
    EXPECT_EQ(kept.owedToOlderPages(kPeer, 20), both);
    EXPECT_EQ(kept.owedToOlderPages(kPeer, 10 + UnheardRefusals::kOlderPagesOwedMs), both);
    EXPECT_TRUE(kept.owedToOlderPages(kPeer, 11 + UnheardRefusals::kOlderPagesOwedMs).isEmpty());
    EXPECT_EQ(kept.owed(kDisplay, kPeer, 20), QStringList{QStringLiteral("display's")});

    // A refusal again starts the span again, its text last.
    kept.keep(QString(), kPeer, QStringLiteral("carried"), 100000);
    EXPECT_EQ(kept.owedToOlderPages(kPeer, 100001), (QStringList{QStringLiteral("written"), QStringLiteral("carried")}));
    EXPECT_TRUE(kept.owedToOlderPages(kPeer, 100001 + UnheardRefusals::kKeptMs).isEmpty());
    kept.keep(kDisplay, kPeer, QStringLiteral("display's"), 100001 + UnheardRefusals::kKeptMs);
    EXPECT_EQ(kept.size(), 1);
}
