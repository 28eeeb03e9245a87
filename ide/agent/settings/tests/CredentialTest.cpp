/*
 * Checks how credentials are enciphered for storage, how the older scrambling is undone and how a
 * user id is read from a session cookie. Keys depend on a machine id, a secret file of the user
 * and a context such as the user name, and the tests change one of these at a time to see that the
 * stored text no longer opens. A refusal shows as an empty result, not as an exception. The
 * machine id source, the environment and the service settings are shared by the process, so what a
 * test changes there is put back.
 */
#include <agent/llm/AiServiceSettings.h>
#include <agent/settings/CredentialCipher.h>
#include <agent/settings/LegacyScrambler.h>
#include <agent/settings/SessionCookie.h>

#include <MessageCapture.h>
#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

// The tests run alike on machines with and without an id of their own.
class Credentials : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The source reads the member at each call, so a test can become another machine by
        // assigning machineId.
        CredentialCipher::setMachineIdSource([this] { return machineId; });
    }
    // The source holds a pointer to this fixture and must be gone before the fixture is.
    void TearDown() override { CredentialCipher::setMachineIdSource({}); }

    QByteArray machineId = "  4f1c2e9a7b0d4c3e8f6a5b4c3d2e1f00\n";
};

// The size of the stored text once its Base64 is removed, which shows the block structure.
int storedBytes(const QString &stored)
{
    return QByteArray::fromBase64(stored.toLatin1()).size();
}

// A cookie in the same layering as a real one, with the Base64 padding dropped at both levels. The
// tail is what follows the field's type name and is varied by the cases below.
QString cookieWith(const QByteArray &tail)
{
    const QByteArray record = QByteArray("\x01\x02xx\x02" "id" "\x03" "int", 11) + tail;
    QByteArray field = record.toBase64();
    field.replace('+', '-').replace('/', '_');
    field.replace("=", "");
    const QByteArray text = "1700000000|" + field + "|signature";
    QByteArray cookie = text.toBase64();
    cookie.replace("=", "");
    return QString::fromLatin1(cookie);
}

// The warnings holding a text, counted while it lives.
class WarningCount
{
public:
    explicit WarningCount(const QString &text) : m_text(text) {}
    int count() const { return int(m_capture.texts(QtWarningMsg).filter(m_text).size()); }

private:
    QString m_text;
    MessageCapture m_capture;
};

} // namespace

TEST_F(Credentials, VersionTwoRoundTripsUnderTheSameMachineAndContext)
{
    EXPECT_EQ(CredentialCipher::encryptText("", "alice"), "");
    EXPECT_EQ(CredentialCipher::encryptText("   ", "alice"), "");
    EXPECT_EQ(CredentialCipher::decryptText("", "alice"), "");

    const QString fifteen = CredentialCipher::encryptText("123456789012345", "alice");
    const QString sixteen = CredentialCipher::encryptText("1234567890123456", "alice");
    // Padding fills 15 bytes to one block of 16 and 16 bytes to two, as a full block is added when
    // nothing is left to fill. Another 16 bytes are stored with them, giving 32 and 48.
    EXPECT_EQ(storedBytes(fifteen), 32);
    EXPECT_EQ(storedBytes(sixteen), 48);
    EXPECT_EQ(CredentialCipher::decryptText(fifteen, "alice"), "123456789012345");
    EXPECT_EQ(CredentialCipher::decryptText(sixteen, " alice "), "1234567890123456");

    // The same text enciphers differently each time, so equal keys can't be recognized by
    // comparing stored texts.
    const QString again = CredentialCipher::encryptText("123456789012345", "alice");
    EXPECT_NE(again, fifteen);
    EXPECT_EQ(CredentialCipher::decryptText(again, "alice"), "123456789012345");

    // A text of another user name is no credential here.
    const QString key = CredentialCipher::encryptText("sk-account-key-0001", "alice");
    EXPECT_EQ(CredentialCipher::decryptText(key, "bob"), "");
    // Nor one of another machine.
    machineId = "another-machine";
    EXPECT_EQ(CredentialCipher::decryptText(key, "alice"), "");

    const QByteArray k = CredentialCipher::deriveKey("alice");
    ASSERT_EQ(k.size(), 32);
    // 16 bytes leave no room for a block of text, and 17 and 40 are no multiple of 16.
    for (int length : {16, 17, 40})
        EXPECT_TRUE(CredentialCipher::decryptBytes(QString::fromLatin1(QByteArray(length, 'x').toBase64()), k).isEmpty()) << length;
    EXPECT_TRUE(CredentialCipher::encryptBytes("x", QByteArray(31, 'k')).isEmpty());
    EXPECT_EQ(CredentialCipher::pkcs7Pad(QByteArray(16, 'a')).size(), 32);
    // Three bytes lack 13 to a full block, and each padding byte holds that number.
    EXPECT_EQ(CredentialCipher::pkcs7Pad("abc").right(1), QByteArray(1, char(13)));
}

// A wrong key's padding checks about once in 256 tries; the random bytes it
// then gives must not pass as a key or cookie.
TEST_F(Credentials, DecryptedBytesThatAreNoPrintableTextAreNoCredential)
{
    const QByteArray key = CredentialCipher::deriveKey("alice");
    const QByteArray randomLike[] = {
        QByteArray("\x9f\x03k\xe1\x10\x7f\xaa\x01\x44\xd2\x00\x18\x9b\x3c\xf0", 15),
        QByteArray("sk-\xc3\x28-key"),    // not UTF-8
        QByteArray("sk-\x7f-key"),         // DEL
        QByteArray("sk-\tkey"),            // control character
    };
    for (const QByteArray &bytes : randomLike) {
        const QString stored = CredentialCipher::encryptBytes(bytes, key);
        // First shows that the bytes do decipher, so the empty result after it comes from the
        // check for printable text and not from a failed decryption.
        ASSERT_EQ(CredentialCipher::decryptBytes(stored, key), bytes);
        EXPECT_EQ(CredentialCipher::decryptText(stored, "alice"), "") << bytes.toHex().constData();
    }
    // Letters outside ASCII are still printable text and must survive.
    const QString umlaut = CredentialCipher::encryptText(QString::fromUtf8("sk-\xc3\xa4\xe2\x82\xac"), "alice");
    EXPECT_EQ(CredentialCipher::decryptText(umlaut, "alice"), QString::fromUtf8("sk-\xc3\xa4\xe2\x82\xac"));
}

TEST_F(Credentials, WithoutAMachineIdNothingIsProtectedOrRead)
{
    const QString stored = CredentialCipher::encryptText("secret", "alice");
    // An id of white space alone counts as none. Without it no key is derived, so a text stored
    // earlier stays closed too.
    machineId = " \n";
    EXPECT_FALSE(CredentialCipher::machineIdAvailable());
    EXPECT_TRUE(CredentialCipher::deriveKey("alice").isEmpty());
    EXPECT_EQ(CredentialCipher::encryptText("secret", "alice"), "");
    EXPECT_EQ(CredentialCipher::decryptText(stored, "alice"), "");
}

// Every key derived needs the user's secret, kept once read: a file changed since (opened to others, made anew)
// is read again, and a secret that cannot be had is refused each time and told once.
TEST_F(Credentials, AChangedSecretFileIsReadAgainAndASecretThatCannotBeHadIsToldOnce)
{
    // A configuration folder of this test's own: a secret told of once in this process is not told of again.
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const auto restore = qScopeGuard([&previous] { qputenv("XDG_CONFIG_HOME", previous); });
    const QString path = CredentialCipher::secretFilePath();
    // Makes sure the secret lies in the temporary folder, since the steps below change its mode
    // and delete it.
    ASSERT_TRUE(path.startsWith(config.path()));
    const QByteArray key = CredentialCipher::deriveKey("alice");
    ASSERT_EQ(key.size(), 32);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(CredentialCipher::deriveKey("alice"), key);

    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(path, own | QFileDevice::ReadOther));
    {
        // The capture lasts for this block only. Three refusals must give one warning.
        const WarningCount warnings("No credential key");
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(CredentialCipher::deriveKey("alice").isEmpty()) << "a secret open to others is none";
        EXPECT_EQ(warnings.count(), 1);
    }
    ASSERT_TRUE(QFile::setPermissions(path, own));
    // The content was never changed, so closing the file again brings back the very same key.
    EXPECT_EQ(CredentialCipher::deriveKey("alice"), key);

    ASSERT_TRUE(QFile::remove(path));
    const QByteArray fresh = CredentialCipher::deriveKey("alice");
    EXPECT_EQ(fresh.size(), 32);
    EXPECT_NE(fresh, key) << "a secret made anew is read anew";
}

TEST_F(Credentials, VersionOneScrambleRoundTrips)
{
    const QString encoded = LegacyScrambler::encode(" abc ");
    // The blanks are cut off before scrambling, which leaves the 3 bytes of "abc".
    EXPECT_EQ(QByteArray::fromBase64(encoded.toLatin1()).size(), 3);
    EXPECT_NE(encoded, QString::fromLatin1(QByteArray("abc").toBase64()));
    bool decoded = false;
    EXPECT_EQ(LegacyScrambler::decode(encoded, &decoded), "abc");
    EXPECT_TRUE(decoded);
    // The flag tells a text that could not be decoded from one that decodes to nothing.
    EXPECT_EQ(LegacyScrambler::decode("  ", &decoded), "");
    EXPECT_FALSE(decoded);
    // Scrambling twice gives the text back, so one function serves both directions.
    EXPECT_EQ(LegacyScrambler::scramble(LegacyScrambler::scramble("xyz")), "xyz");
    EXPECT_EQ(LegacyScrambler::encode(""), "");

    // The pad is the installation's setting; the built-in default is its value.
    const AiServiceSettings saved = AiServiceSettings::current();
    AiServiceSettings other;
    other.legacyScrambleLabel = "another pad of this installation..";
    AiServiceSettings::setCurrent(other);
    EXPECT_NE(LegacyScrambler::encode("abc"), encoded);
    AiServiceSettings::setCurrent(saved);
    EXPECT_EQ(LegacyScrambler::encode("abc"), encoded);
}

TEST_F(Credentials, TheSessionCookieCarriesTheUserId)
{
    struct Case {
        QByteArray tail;
        int id;
    };
    // The id is stored doubled. 0x7a is 122 and gives 61, while the odd 0x7b stands for a negative
    // number and gives 0. From 128 on, a first byte counts the bytes that follow, as a negative
    // number: 0xfe is -2, and 01 00 is 256, so the id is 128. 0xf6 announces ten bytes, too many
    // for an id. The last two have no bytes before the value: 0x54 is read as 84 and gives 42, and
    // a lone 0x04 gives 0.
    const Case cases[] = {
        {QByteArray("\x04\x02\x00\x7a", 4), 61},
        {QByteArray("\x04\x02\x00\x7b", 4), 0},
        {QByteArray("\x04\x02\x00\xfe\x01\x00", 6), 128},
        {QByteArray("\x04\x02\x00\xf6\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a", 14), 0},
        {QByteArray("\x54", 1), 42},
        {QByteArray("\x04", 1), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sessionCookieUserId(cookieWith(c.tail)), c.id) << c.tail.toHex().toStdString();
    EXPECT_EQ(sessionCookieUserId(""), 0);
    EXPECT_EQ(sessionCookieUserId("bm8gc2VwYXJhdG9y"), 0);
}
