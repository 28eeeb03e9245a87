/*
 * Checks how user PINs and passwords are validated, turned into salted SHA-256 texts, verified and
 * carried through the users JSON. Python scripts in a child process make and check the same hash
 * text, so both sides must agree on format and encoding. Users built by the setters or from JSON
 * are then judged by verifying a PIN against them.
 */
#include "TestJson.h"

#include <tavrel/model/HmiModel.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// The salt is printed as hex but hashed as raw bytes ahead of the secret. The empty end matters
// because a newline would become part of the hash text read back.
const char *kPythonHash = R"PY(
import hashlib, os, sys
salt = os.urandom(int(sys.argv[2]))
print("sha256$" + salt.hex() + "$" + hashlib.sha256(salt + sys.argv[1].encode("utf-8")).hexdigest(), end="")
)PY";

// Answers through the exit code. A text without exactly three parts raises an exception, which
// also exits with 1.
const char *kPythonVerify = R"PY(
import hashlib, sys
scheme, salt, digest = sys.argv[1].split("$")
ok = scheme == "sha256" and hashlib.sha256(bytes.fromhex(salt) + sys.argv[2].encode("utf-8")).hexdigest() == digest
sys.exit(0 if ok else 1)
)PY";

} // namespace

TEST(UserSecrets, HashFormatIsSharedWithAnIndependentImplementation)
{
    const QString secret = QString::fromUtf8("pass密码1");
    const QString a = hmiMakeSecretHash(secret);
    const QString b = hmiMakeSecretHash(secret);
    EXPECT_NE(a, b);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^sha256\\$[0-9a-f]{16}\\$[0-9a-f]{64}$")).match(a).hasMatch());
    // Scheme 6, separator 1, salt of 8 bytes as 16 hex digits, separator 1 and digest 64 make 88;
    // the second separator sits at 6 + 1 + 16 = 23.
    EXPECT_EQ(a.size(), 88);
    EXPECT_EQ(a.at(6), '$');
    EXPECT_EQ(a.at(23), '$');
    EXPECT_TRUE(hmiVerifySecretHash(a, secret));
    EXPECT_TRUE(hmiVerifySecretHash(b, secret));
    EXPECT_FALSE(hmiVerifySecretHash(a, QStringLiteral("pass1")));
    EXPECT_FALSE(hmiVerifySecretHash(a, QString()));
    EXPECT_TRUE(hmiMakeSecretHash(QString()).isEmpty());

    QString output;
    EXPECT_EQ(runPython(QString::fromUtf8(kPythonVerify), {a, secret}, &output), 0) << qPrintable(output);
    // Hashes made elsewhere, with the usual and with a longer salt, verify here.
    for (const char *saltBytes : {"8", "16"}) {
        QString foreign;
        ASSERT_EQ(runPython(QString::fromUtf8(kPythonHash), {secret, QString::fromUtf8(saltBytes)}, &foreign), 0);
        EXPECT_TRUE(hmiVerifySecretHash(foreign, secret)) << qPrintable(foreign);
        // Just the hex digits end up in upper case, because the scheme is case-sensitive and has
        // to be restored.
        EXPECT_TRUE(hmiVerifySecretHash(foreign.toUpper().replace(QStringLiteral("SHA256"), QStringLiteral("sha256")),
                                        secret));
    }
}

TEST(UserSecrets, ShapeCheck)
{
    const QString salt(16, QLatin1Char('a'));
    const QString digest(64, QLatin1Char('b'));
    struct Case
    {
        QString text;
        bool valid;
    };
    // A salt of three hex digits fails, as do an empty and a non-hex one. The digest must have
    // exactly 64 digits, so 63 and 65 both fail.
    const Case cases[] = {
        {"sha256$" + salt + "$" + digest, true},
        {"SHA256$" + salt + "$" + digest, false},
        {"sha256$$" + digest, false},
        {"sha256$abc$" + digest, false},
        {"sha256$zz$" + digest, false},
        {"sha256$" + salt + "$" + digest.left(63), false},
        {"sha256$" + salt + "$" + digest + "b", false},
        {"sha256$" + salt + "$" + digest.toUpper(), true},
        {"sha256$" + salt + "$" + digest + "$x", false},
        {QString(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hmiSecretHashLooksValid(c.text), c.valid) << qPrintable(c.text);
}

TEST(UserSecrets, KindsRulesAndSetting)
{
    const char *passwordWords[] = {" Password ", "PASSWORD", "密码", "口令"};
    // Unrecognised words fall back to pin, the empty text included; the last one shows that a
    // known word must match whole.
    const char *pinWords[] = {"PIN", "pwd", "", " 密码x"};
    for (const char *w : passwordWords)
        EXPECT_EQ(hmiNormalizeSecretKind(QString::fromUtf8(w)), "password") << w;
    for (const char *w : pinWords)
        EXPECT_EQ(hmiNormalizeSecretKind(QString::fromUtf8(w)), "pin") << w;

    struct Rule
    {
        const char *kind, *secret, *message;
    };
    // The text abc de has six characters, so its length passes and the space alone is refused. An
    // empty secret gets its own message instead of the length one.
    const Rule rules[] = {
        {"password", "abcde", "password must be 6-32 characters"},
        {"password", "abc de", "password may only contain printable ASCII characters 0x21-0x7E (no spaces)"},
        {"password", "pässwörd", "password may only contain printable ASCII characters 0x21-0x7E (no spaces)"},
        {"pin", "123", "PIN must be 4-8 digits"},
        {"pin", "123456789", "PIN must be 4-8 digits"},
        {"pin", "12a4", "PIN may only contain digits"},
        {"pin", "", "PIN/password is empty"},
        {"password", "", "PIN/password is empty"},
        {"pin", "1234", ""},
        {"password", "Abc!23", ""},
    };
    for (const Rule &r : rules) {
        // Starts non-empty so that the accepted rows prove the message is cleared on success.
        QString error = QStringLiteral("stale");
        EXPECT_EQ(hmiSecretLooksValid(QString::fromUtf8(r.kind), QString::fromUtf8(r.secret), &error),
                  *r.message == '\0');
        EXPECT_EQ(error, QString::fromUtf8(r.message)) << r.kind << " " << r.secret;
    }

    HmiUser user;
    user.id = QStringLiteral("op");
    user.pin = QStringLiteral("1234"); // as an editor holds it while the secret is set
    // The secret passed in is the very field the call empties; the later check of 1234 shows the
    // hash was made from its value before that.
    ASSERT_TRUE(hmiSetUserSecret(&user, QStringLiteral("pin"), user.pin));
    EXPECT_TRUE(user.pin.isEmpty());
    const HmiUser before = user;
    // Four characters are too few for a password, and a refused call must leave kind, hash and pin
    // untouched.
    EXPECT_FALSE(hmiSetUserSecret(&user, QStringLiteral("password"), QStringLiteral("1234")));
    EXPECT_EQ(user.secretKind, before.secretKind);
    EXPECT_EQ(user.pinHash, before.pinHash);
    EXPECT_EQ(user.pin, before.pin);
    EXPECT_TRUE(hmiVerifyUserPin(user, QStringLiteral("1234")));
    // An empty secret is accepted here, unlike in hmiSecretLooksValid: it removes the hash and
    // still switches the kind.
    EXPECT_TRUE(hmiSetUserSecret(&user, QStringLiteral("Password"), QString()));
    EXPECT_EQ(user.secretKind, "password");
    EXPECT_TRUE(user.pinHash.isEmpty());
    EXPECT_FALSE(hmiUserHasPin(user));
    EXPECT_FALSE(hmiVerifyUserPin(user, QStringLiteral("1234")));
    EXPECT_FALSE(hmiSetUserSecret(nullptr, QStringLiteral("pin"), QStringLiteral("1234")));
    hmiSetUserPin(&user, QStringLiteral("12"));
    EXPECT_EQ(user.secretKind, "pin");
    EXPECT_TRUE(hmiVerifyUserPin(user, QStringLiteral("12")));
}

TEST(UserSecrets, UsersFileReadingAndWriting)
{
    const QString valid = hmiMakeSecretHash(QStringLiteral("9999"));
    const QString file = QStringLiteral(R"({"users":[
        {"id":"a","pin":"1234","level":15},
        {"id":"b","pin":1234,"level":-3,"kind":"password"},
        {"id":"c","pin":"","pinHash":"%1"},
        {"id":"d","pinHash":"sha256$zz$00"},
        {"id":"e","pinHash":"%1","secretKind":"Password"},
        {"name":"no id"}],
        "settings":{"guestLevel":12,"inactivityTimeoutSec":-5,"requireLogin":true}})").arg(valid);
    const QJsonValue value = jsonValue(file.toUtf8().constData());

    const QVector<HmiUser> users = hmiUsersFromJson(value, true);
    ASSERT_EQ(users.size(), 5);
    EXPECT_TRUE(users.at(0).pin.isEmpty()); // only the hash is kept
    EXPECT_TRUE(hmiVerifyUserPin(users.at(0), QStringLiteral("1234")));
    // Levels are clamped to 0..9: 15 becomes 9 here and -3 becomes 0 below.
    EXPECT_EQ(users.at(0).level, 9);
    EXPECT_TRUE(hmiVerifyUserPin(users.at(1), QStringLiteral("1234")));
    EXPECT_EQ(users.at(1).level, 0);
    EXPECT_EQ(users.at(1).secretKind, "password");
    // The empty pin overrides the valid hash beside it when plain PINs are read.
    EXPECT_FALSE(hmiUserHasPin(users.at(2)));
    EXPECT_FALSE(hmiUserHasPin(users.at(3)));
    EXPECT_EQ(users.at(4).pinHash, valid);
    EXPECT_EQ(users.at(4).secretKind, "password");

    // With false the plain pin is ignored, so user a is left without a PIN while user c keeps its
    // hash.
    const QVector<HmiUser> hashedOnly = hmiUsersFromJson(value, false);
    EXPECT_FALSE(hmiUserHasPin(hashedOnly.at(0)));
    EXPECT_TRUE(hashedOnly.at(0).pin.isEmpty());
    EXPECT_EQ(hashedOnly.at(2).pinHash, valid);

    for (bool projectForm : {false, true}) {
        const QJsonArray array = hmiUsersToJson(users, projectForm);
        // No field carries the PIN itself; a salted digest may hold its digits by chance.
        for (const QJsonValue &entry : array) {
            const QJsonObject object = entry.toObject();
            for (auto field = object.constBegin(); field != object.constEnd(); ++field) {
                EXPECT_NE(field.key().toLower(), "pin");
                EXPECT_NE(field.value().toVariant().toString(), QStringLiteral("1234")) << qPrintable(field.key());
            }
        }
    }
    // The malformed hash is gone from the output, and the missing name is filled from the id.
    EXPECT_EQ(compact(users.at(3).toJson()), R"({"id":"d","level":0,"name":"d","secretKind":"pin"})");

    const HmiUserSettings settings = hmiUserSettingsFromJson(value);
    EXPECT_EQ(settings.guestLevel, 9);
    EXPECT_EQ(settings.inactivityTimeoutSec, 0);
    EXPECT_TRUE(settings.requireLogin);
    EXPECT_EQ(compact(settings.toJson()), R"({"guestLevel":9,"requireLogin":true})");
    EXPECT_EQ(hmiUserSettingsFromJson(jsonValue("[1]")).guestLevel, 0);

    HmiUserSettings guest;
    guest.guestLevel = 2;
    QVector<HmiUser> levels = hmiUsersFromJson(jsonValue(R"([{"id":"Op","level":5,"pin":"1111"},{"id":"nopin","level":5}])"), true);
    EXPECT_EQ(hmiEffectiveUserLevel(levels, guest, QStringLiteral("op")), 5);
    // A user without a PIN counts as a guest: level 5 is ignored and the guest level 2 applies, as
    // for an unknown or empty id.
    EXPECT_EQ(hmiEffectiveUserLevel(levels, guest, QStringLiteral("nopin")), 2);
    EXPECT_EQ(hmiEffectiveUserLevel(levels, guest, QStringLiteral("ghost")), 2);
    EXPECT_EQ(hmiEffectiveUserLevel(levels, guest, QString()), 2);
    EXPECT_EQ(hmiEffectiveUserName(levels, QStringLiteral("OP")), "Op");
    EXPECT_EQ(hmiEffectiveUserName(levels, QString()), "");
    EXPECT_EQ(hmiIndexOfId(levels, QStringLiteral("NOPIN")), 1);
}
