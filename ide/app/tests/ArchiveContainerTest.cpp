/*
 * Pins the byte format of the archive container: a fixed magic, an optional META block of length
 * and JSON, then a payload that may be encrypted. A table of crafted byte strings checks the
 * splitting, while round trips, damaged copies and payloads built here in two older layouts check
 * the encryption. The tests on files repeat this on disk and add the protected files, whose header
 * carries a password record in place of a digest. Where a test reads an ok flag, it first sets the
 * flag to the opposite value, so a pass shows that the call wrote it.
 */
#include <app/ArchiveContainer.h>
#include <app/DigestHelpers.h>
#include <foundation/files/FileBytes.h>
#include <foundation/files/tests/FileFaults.h>
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>
#include <cryptopp/pwdbased.h>
#include <cryptopp/sha.h>

namespace {

// Copies the integer's bytes as they lie in memory, low byte first on a little-endian host:
// le32(65537) gives 01 00 01 00.
QByteArray le32(quint32 v)
{
    // The explicit length keeps zero bytes; without it the constructor would stop at the first
    // one.
    return QByteArray(reinterpret_cast<const char *>(&v), 4);
}

// A failed read is recorded without ending the test, so the caller's comparison still runs on the
// bytes returned.
QByteArray fileBytes(const QString &path)
{
    QByteArray bytes;
    EXPECT_TRUE(readFileBytes(path, bytes));
    return bytes;
}

// An AES-256-CBC payload as files written before salted keys had it.
QByteArray legacyCipher(const QByteArray &plain, const QString &password)
{
    // Key and IV both come from the password alone, so equal texts under one password give equal
    // cipher texts here.
    const ArchiveKey k = deriveArchiveKey(password);
    // The padding is 1 to 16 bytes, each holding the count: a 7-byte text gets nine bytes of 9, a
    // 16-byte text gets a whole extra block of 16.
    const int n = 16 - plain.size() % 16;
    const QByteArray padded = plain + QByteArray(n, char(n));
    QByteArray out(padded.size(), 0);
    CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption cipher(reinterpret_cast<const CryptoPP::byte *>(k.key.constData()), 32,
                                                         reinterpret_cast<const CryptoPP::byte *>(k.iv.constData()));
    // ProcessData adds no padding and writes into the buffer without growing it, so the input must
    // be whole blocks and the output just as long.
    cipher.ProcessData(reinterpret_cast<CryptoPP::byte *>(out.data()),
                       reinterpret_cast<const CryptoPP::byte *>(padded.constData()), padded.size());
    return out;
}

// One row of the splitting table: bytes goes in, and ok, payload and metadata are what must come
// out.
struct SplitCase
{
    const char *name;
    QByteArray bytes;
    bool ok;
    QByteArray payload;
    QByteArray metadata;
};

// GoogleTest finds this by the type's namespace and prints the row's name in a failure instead of
// the struct's raw bytes.
void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.name;
}

class ContainerSplit : public ::testing::TestWithParam<SplitCase> {};

// The parts are compared even when ok is false, so a refused container may not hand out half a
// result.
TEST_P(ContainerSplit, GivesExpectedParts)
{
    const SplitCase &c = GetParam();
    const ArchiveContainerParts parts = parseArchiveContainer(c.bytes);
    EXPECT_EQ(parts.ok, c.ok);
    EXPECT_EQ(parts.payload, c.payload);
    EXPECT_EQ(parts.metadata, c.metadata);
}

const QByteArray M = "REVERIVAR1";

// A META block that does not hold up is no error: ok stays true and the block remains in the
// payload. In past_end the length says 5 but two bytes follow, so the payload is all ten bytes
// from "META" on. Only a missing or different magic makes ok false.
INSTANTIATE_TEST_SUITE_P(ContainerBytes, ContainerSplit, ::testing::Values(
    SplitCase{"magic_only", M, true, "", ""},
    SplitCase{"plain_payload", M + "PK\x03\x04", true, "PK\x03\x04", ""},
    SplitCase{"with_meta", M + "META" + le32(2) + "{}" + "data", true, "data", "{}"},
    SplitCase{"array_meta", M + "META" + le32(2) + "[]", true, "", "[]"},
    SplitCase{"zero_length", M + "META" + le32(0) + "{}", true, "META" + le32(0) + "{}", ""},
    SplitCase{"too_long", M + "META" + le32(65537) + "{}", true, "META" + le32(65537) + "{}", ""},
    SplitCase{"past_end", M + "META" + le32(5) + "{}", true, "META" + le32(5) + "{}", ""},
    SplitCase{"not_json", M + "META" + le32(2) + "ab", true, "META" + le32(2) + "ab", ""},
    SplitCase{"cut_length", M + "META" + QByteArray("\x02\x00", 2), true, "META" + QByteArray("\x02\x00", 2), ""},
    SplitCase{"short", "REVERIV", false, "", ""},
    SplitCase{"other_magic", "REVERIVAR2xxxx", false, "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

// Empty metadata drops the whole block; a block of length zero would be read back as payload, as
// the zero_length row shows.
TEST(ArchiveContainer, BuildWritesMetaBlockOnlyWhenGiven)
{
    EXPECT_EQ(buildArchiveContainer("", ""), M);
    EXPECT_EQ(buildArchiveContainer("pay", ""), M + "pay");
    EXPECT_EQ(buildArchiveContainer("pay", "{}"), M + "META" + QByteArray("\x02\x00\x00\x00", 4) + "{}pay");
    const ArchiveContainerParts parts = parseArchiveContainer(buildArchiveContainer("pay", "{\"a\":1}"));
    EXPECT_EQ(parts.payload, "pay");
    EXPECT_EQ(parts.metadata, "{\"a\":1}");
}

// The sizes sit around one 16-byte block. Padding is always added, so 15 bytes give 40 + 16 + 32 =
// 88, while 16 bytes already give 40 + 32 + 32 = 104.
TEST(ArchiveContainer, PayloadRoundTripsAtBlockEdges)
{
    for (int size : {0, 15, 16, 17}) {
        const QByteArray plain(size, 'x');
        bool ok = false;
        const QByteArray cipher = encryptArchivePayload(plain, "secret", &ok);
        ASSERT_TRUE(ok);
        // Sealed form: 40 header bytes, whole padded blocks, a 32-byte seal.
        EXPECT_EQ(cipher.size(), 40 + (size / 16 + 1) * 16 + 32) << size;
        // An empty needle is found in any byte array, so the empty text is swapped for a word.
        EXPECT_FALSE(cipher.contains(plain.isEmpty() ? QByteArray("never") : plain));
        ok = false;
        EXPECT_EQ(decryptArchivePayload(cipher, "secret", &ok), plain);
        EXPECT_TRUE(ok);
    }
}

// Decryption gets only the bytes and the password, so whatever made the two results differ must
// travel inside them.
TEST(ArchiveContainer, SaltMakesEachEncryptionDifferent)
{
    const QByteArray a = encryptArchivePayload("same", "pw");
    const QByteArray b = encryptArchivePayload("same", "pw");
    EXPECT_NE(a, b);
    EXPECT_EQ(decryptArchivePayload(a, "pw"), "same");
    EXPECT_EQ(decryptArchivePayload(b, "pw"), "same");
}

// An empty result alone does not mean refusal, since an empty text also decrypts to nothing with
// ok true; each case therefore checks both.
TEST(ArchiveContainer, WrongPasswordAndDamageAreRefused)
{
    const QByteArray plain = "project bytes that matter";
    const QByteArray cipher = encryptArchivePayload(plain, "right");
    bool ok = true;
    // The seal refuses a wrong password every time, not only when the padding
    // happens not to fit, and so a damaged byte anywhere.
    EXPECT_TRUE(decryptArchivePayload(cipher, "wrong", &ok).isEmpty());
    EXPECT_FALSE(ok);
    // Offsets 0 and 8 lie in the 40-byte header, 40 is the first cipher byte and the last index
    // lies in the seal.
    for (int at : {0, 8, 40, int(cipher.size()) - 1}) {
        QByteArray damaged = cipher;
        // Flipping a bit keeps the size, so the refusal has to come from the contents and not from
        // a length check.
        damaged[at] = char(damaged[at] ^ 0x01);
        ok = true;
        EXPECT_TRUE(decryptArchivePayload(damaged, "right", &ok).isEmpty()) << at;
        EXPECT_FALSE(ok) << at;
    }

    // Neither size is a whole number of blocks, so the bytes cannot be an unsalted payload either.
    for (int size : {15, 17}) {
        ok = true;
        EXPECT_TRUE(decryptArchivePayload(QByteArray(size, 'a'), "right", &ok).isEmpty());
        EXPECT_FALSE(ok);
    }
    ok = true;
    // The 25-byte text makes 104 bytes; with one cut off, 31 are left between header and seal,
    // which is no whole number of blocks.
    EXPECT_TRUE(decryptArchivePayload(cipher.left(cipher.size() - 1), "right", &ok).isEmpty());
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_TRUE(decryptArchivePayload(QByteArray(), "right", &ok).isEmpty());
    EXPECT_FALSE(ok);

    // A crafted iteration count is refused rather than run.
    QByteArray crafted = cipher;
    // The count is the four bytes after the tag, and equal-length bytes keep everything behind
    // them in place. Over four billion rounds would stall the test if they were run.
    crafted.replace(4, 4, le32(0xFFFFFFFFu));
    ok = true;
    EXPECT_TRUE(decryptArchivePayload(crafted, "right", &ok).isEmpty());
    EXPECT_FALSE(ok);
}

TEST(ArchiveContainer, SaltedPayloadsWithoutSealStillOpen)
{
    // The salted form written before payloads were sealed: tag, count, salt, IV, cipher text.
    const QByteArray salt(16, 's'), iv(16, 'v');
    QByteArray key(32, 0);
    // The 2 is the length of the password and the 1 is the number of rounds, which must match the
    // le32(1) put into the payload below, or the reader derives another key.
    CryptoPP::PKCS5_PBKDF2_HMAC<CryptoPP::SHA256>().DeriveKey(
        reinterpret_cast<CryptoPP::byte *>(key.data()), 32, 0, reinterpret_cast<const CryptoPP::byte *>("pw"), 2,
        reinterpret_cast<const CryptoPP::byte *>(salt.constData()), 16, 1, 0);
    // Twelve bytes of text and four of padding fill one block.
    const QByteArray padded = QByteArray("sealed later") + QByteArray(4, char(4));
    QByteArray body(padded.size(), 0);
    CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption(reinterpret_cast<const CryptoPP::byte *>(key.constData()), 32,
                                                  reinterpret_cast<const CryptoPP::byte *>(iv.constData()))
        .ProcessData(reinterpret_cast<CryptoPP::byte *>(body.data()),
                     reinterpret_cast<const CryptoPP::byte *>(padded.constData()), padded.size());
    bool ok = false;
    EXPECT_EQ(decryptArchivePayload(QByteArray("QVE2") + le32(1) + salt + iv + body, "pw", &ok), "sealed later");
    EXPECT_TRUE(ok);
}

TEST(ArchiveContainer, UnsaltedPayloadsStillOpen)
{
    // The text is exactly 16 characters, so the cipher text is 32 bytes and the reader has to
    // strip a whole block of padding.
    const QByteArray old = legacyCipher("written long ago", "pw");
    ASSERT_EQ(old.size() % 16, 0);
    bool ok = false;
    EXPECT_EQ(decryptArchivePayload(old, "pw", &ok), "written long ago");
    EXPECT_TRUE(ok);
    EXPECT_EQ(deriveArchiveKey("pw").key.size(), 32);
    EXPECT_EQ(deriveArchiveKey("pw").iv.size(), 16);
    EXPECT_NE(deriveArchiveKey("pw").key.left(16), deriveArchiveKey("pw").iv);
}

// GoogleTest builds a new fixture for each test, so each has its own directory, which
// QTemporaryDir removes at the end.
class ContainerFiles : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with an
    // invalid directory.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString write(const QString &name, const QByteArray &bytes)
    {
        EXPECT_TRUE(writeFileBytes(path(name), bytes));
        return path(name);
    }
    QTemporaryDir m_dir;
};

// True means that the file is now in the wanted state, not that it was changed. An empty password
// is refused both ways, even for a plain file that needs no decrypting.
TEST_F(ContainerFiles, InPlaceRoundTripAndNothingToDo)
{
    const QString file = write("prog.st", "PROGRAM main END_PROGRAM");
    EXPECT_FALSE(encryptFileInPlace(file, ""));
    EXPECT_FALSE(decryptFileInPlace(file, ""));
    EXPECT_TRUE(decryptFileInPlace(file, "k")); // plain file: nothing to do
    EXPECT_EQ(fileBytes(file), "PROGRAM main END_PROGRAM");

    ASSERT_TRUE(encryptFileInPlace(file, "k"));
    const QByteArray sealed = fileBytes(file);
    EXPECT_TRUE(isArchiveContainerFile(file));
    EXPECT_FALSE(sealed.contains("PROGRAM"));
    EXPECT_TRUE(encryptFileInPlace(file, "k")); // already a container
    // A second encryption would draw a new salt, so equal bytes prove that the file was left
    // alone.
    EXPECT_EQ(fileBytes(file), sealed);

    EXPECT_FALSE(decryptFileInPlace(file, "other"));
    EXPECT_EQ(fileBytes(file), sealed);
    ASSERT_TRUE(decryptFileInPlace(file, "k"));
    EXPECT_EQ(fileBytes(file), "PROGRAM main END_PROGRAM");
    EXPECT_FALSE(isArchiveContainerFile(path("missing")));
}

TEST_F(ContainerFiles, FailedWriteKeepsPreviousFile)
{
    const QByteArray original(8192, 'p');
    const QString file = write("big.bin", original);
    {
        // The limit is half of what has to be written, and the braces end it before the file is
        // read back.
        FileSizeLimit limit(4096);
        EXPECT_FALSE(encryptFileInPlace(file, "k"));
        EXPECT_FALSE(writeProtectedFile(file, QByteArray(8192, 'n'), md5Hex("pw"), "{}"));
    }
    EXPECT_EQ(fileBytes(file), original);
}

TEST_F(ContainerFiles, MetadataReadsWithoutPassword)
{
    // The old text shows that a failed read clears the string rather than leaving an earlier
    // file's metadata in it.
    QString meta = "stale";
    const QString plain = write("plain.bin", "xyz");
    EXPECT_FALSE(readArchiveMeta(plain, &meta));
    EXPECT_TRUE(meta.isEmpty());
    // The payload is encrypted but the metadata in front of it is not, which is why
    // readArchiveMeta needs no password.
    const QString withMeta = write("c.bin", buildArchiveContainer(encryptArchivePayload("z", "pw"), "{\"author\":\"ann\"}"));
    EXPECT_TRUE(readArchiveMeta(withMeta, &meta));
    EXPECT_EQ(meta, "{\"author\":\"ann\"}");
    EXPECT_FALSE(readArchiveMeta(withMeta, nullptr));
    EXPECT_FALSE(readArchiveMeta("", &meta));
}

// Keeps the characters at even positions, counted from 0: a, c and e of "abcdef", and 16 of the 32
// digits of an MD5 text.
TEST(ArchiveContainer, PasswordFromDigestText)
{
    EXPECT_EQ(passwordFromDigestText("abcdef"), "ace");
    EXPECT_EQ(passwordFromDigestText("a"), "a");
    EXPECT_EQ(passwordFromDigestText(""), "");
    EXPECT_EQ(passwordFromDigestText(md5Hex("x")).size(), 16);
}

TEST_F(ContainerFiles, ProtectedFileKeepsNoDigestInItsHeader)
{
    const QString digest = md5Hex("block password");
    const QString file = path("FB1.info");
    const QByteArray xml = "<root IrqId=\"0\"/>";
    ASSERT_TRUE(writeProtectedFile(file, xml, digest, "{\"author\":\"ann\",\"md5\":\"" + digest + "\"}"));

    const QByteArray stored = fileBytes(file);
    // The digest went in with the metadata and must not reach the disk, nor may the shorter
    // password made from its characters.
    EXPECT_FALSE(stored.contains(digest.toLatin1()));
    EXPECT_FALSE(stored.contains(passwordFromDigestText(digest).toLatin1()));
    EXPECT_FALSE(stored.contains("IrqId"));

    QByteArray content;
    QString header;
    bool container = false;
    // No password is passed in: what opens the payload has to come from the header's md5 value.
    ASSERT_TRUE(readProtectedFile(file, content, &header, &container));
    EXPECT_EQ(content, xml);
    EXPECT_TRUE(container);
    const QJsonObject object = QJsonDocument::fromJson(header.toUtf8()).object();
    EXPECT_EQ(object.value("author").toString(), "ann");
    const QString record = object.value("md5").toString();
    EXPECT_TRUE(isProtectedPasswordRecord(record));
    EXPECT_TRUE(verifyProtectedPassword(record, "block password"));
    EXPECT_FALSE(verifyProtectedPassword(record, "Block password"));

    // Saving again with the record keeps it, so keys made from it stay valid.
    ASSERT_TRUE(writeProtectedFile(file, xml, record, header));
    ASSERT_TRUE(readProtectedFile(file, content, &header));
    EXPECT_EQ(QJsonDocument::fromJson(header.toUtf8()).object().value("md5").toString(), record);
    EXPECT_EQ(content, xml);
    // A record passes through unchanged, while a digest gives a different record on each call.
    EXPECT_EQ(protectedPasswordRecord(record), record);
    EXPECT_NE(protectedPasswordRecord(digest), protectedPasswordRecord(digest));
}

// In these files the md5 value is the digest itself and the payload has no salt; reading and
// verifying must accept this form beside the newer record.
TEST_F(ContainerFiles, OlderProtectedFilesStillOpen)
{
    const QString digest = md5Hex("pw");
    const QString header = "{\"md5\":\"" + digest + "\"}";
    const QString file = write("old.info", buildArchiveContainer(legacyCipher("<root/>", passwordFromDigestText(digest)),
                                                                 header.toUtf8()));
    QByteArray content;
    ASSERT_TRUE(readProtectedFile(file, content));
    EXPECT_EQ(content, "<root/>");
    EXPECT_FALSE(isProtectedPasswordRecord(digest));
    EXPECT_TRUE(verifyProtectedPassword(digest, "pw"));
    EXPECT_FALSE(verifyProtectedPassword(digest, "nope"));
    // Two empty strings must not count as a match, nor may a record with zero rounds and empty
    // fields.
    EXPECT_FALSE(verifyProtectedPassword("", ""));
    EXPECT_FALSE(verifyProtectedPassword("pbkdf2-sha256$0$$", "pw"));
}

TEST_F(ContainerFiles, ProtectedFileEdgeCases)
{
    // Both start opposite to what is expected, so a value left untouched would show.
    QByteArray content = "stale";
    bool container = true;
    const QString plain = write("plain.info", "<root/>");
    EXPECT_TRUE(readProtectedFile(plain, content, nullptr, &container));
    EXPECT_EQ(content, "<root/>");
    EXPECT_FALSE(container);

    const QString noKey = write("nokey.info", buildArchiveContainer(encryptArchivePayload("x", "y"), "{\"author\":\"a\"}"));
    // Without an md5 value in the header nothing can open the payload. The container flag is still
    // set, which lets a caller tell this from an unreadable file, and the content of the earlier
    // read is cleared.
    EXPECT_FALSE(readProtectedFile(noKey, content, nullptr, &container));
    EXPECT_TRUE(container);
    EXPECT_TRUE(content.isEmpty());
    EXPECT_FALSE(readProtectedFile(path("missing"), content));

    // Empty content and metadata that is not JSON are refused before any file appears at the path.
    EXPECT_FALSE(writeProtectedFile(path("e.info"), "", md5Hex("pw"), "{}"));
    EXPECT_FALSE(QFile::exists(path("e.info")));
    EXPECT_FALSE(writeProtectedFile(path("j.info"), "x", md5Hex("pw"), "not json"));
    EXPECT_FALSE(QFile::exists(path("j.info")));
    // An empty digest means no protection: the bytes are written as they are, without the magic.
    ASSERT_TRUE(writeProtectedFile(path("p.info"), "plain", "", ""));
    EXPECT_EQ(fileBytes(path("p.info")), "plain");
}
