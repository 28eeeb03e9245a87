// The users, their secrets and the user settings.

#include "HmiModel.h"
#include "HmiModelJson.h"

#include <hmi-schema/HmiSecretHash.h>

#include <cmath>

using namespace HmiModelJson;

namespace {

// Shared by the reading in plainPinOf and the removal in hmiUsersFromJson, which must name the
// same member for the removal to work.
const QLatin1String kPin("pin");

// A plain "pin" member of an older or hand-made file: a text, or a whole number.
bool plainPinOf(const QJsonObject &object, QString *pin)
{
    const QJsonValue v = object.value(kPin);
    if (v.isString()) {
        *pin = v.toString();
        return true;
    }
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Beyond 2^53 a number no longer names one PIN; it then gives none.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= 9007199254740992.0)
            *pin = QString::number(qint64(d));
        else
            pin->clear();
        return true;
    }
    return false;
}

// The plain u.pin is deliberately not among the members written; a secret leaves only as its hash.
QJsonObject userToJson(const HmiUser &u)
{
    QJsonObject o;
    o.insert(QLatin1String("id"), u.id);
    o.insert(QLatin1String("name"), u.name.isEmpty() ? u.id : u.name);
    if (!u.description.isEmpty())
        o.insert(QLatin1String("description"), u.description);
    // A level outside 0 to 9 is clamped on writing, so 12 is stored as 9 and -1 as 0; the user in
    // memory keeps its value.
    o.insert(QLatin1String("level"), qBound(0, u.level, 9));
    o.insert(QLatin1String("secretKind"), hmiNormalizeSecretKind(u.secretKind));
    if (!u.pinHash.isEmpty())
        o.insert(QLatin1String("pinHash"), u.pinHash);
    return o;
}

// Compares with '0' to '9' because QChar::isDigit also accepts digits of other scripts. An empty
// text passes, so callers test for emptiness first.
bool allAsciiDigits(const QString &text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

HmiUser HmiUser::fromJson(const QJsonObject &object)
{
    HmiUser u;
    // Assigns the record part alone; members that HmiUser adds itself keep their defaults.
    static_cast<Hmi::UserRecord &>(u) = Hmi::readUserRecord(object);
    // A plain member wins over a pinHash in the same object, since its hash is written over the
    // one just read.
    QString plain;
    // Only the hash is kept: the plain secret of an older file lives no longer than this reading.
    if (plainPinOf(object, &plain))
        u.pinHash = Hmi::makeSecretHash(plain);
    return u;
}

QJsonObject HmiUser::toJson() const
{
    return userToJson(*this);
}

QJsonObject HmiUser::toProjectJson() const
{
    return userToJson(*this);
}

HmiUserSettings HmiUserSettings::fromJson(const QJsonObject &object)
{
    HmiUserSettings s;
    static_cast<Hmi::UserSettingsRecord &>(s) = Hmi::readUserSettingsRecord(object);
    return s;
}

// Settings at their resting value are left out, so an empty object stands for no login, no timeout
// and guest level 0. A negative timeout is dropped as well.
QJsonObject HmiUserSettings::toJson() const
{
    QJsonObject o;
    if (requireLogin)
        o.insert(QLatin1String("requireLogin"), true);
    if (inactivityTimeoutSec > 0)
        o.insert(QLatin1String("inactivityTimeoutSec"), inactivityTimeoutSec);
    if (guestLevel != 0)
        o.insert(QLatin1String("guestLevel"), qBound(0, guestLevel, 9));
    return o;
}

QVector<HmiUser> hmiUsersFromJson(const QJsonValue &value, bool acceptPlainPin)
{
    QVector<HmiUser> users;
    const QJsonArray array = listOf(value, QLatin1String("users"));
    for (const QJsonValue &entry : array) {
        QJsonObject object = entry.toObject();
        // Taking the member out before fromJson means no hash is made from it, and a pinHash in
        // the entry stays in force.
        if (!acceptPlainPin)
            object.remove(kPin);
        HmiUser u = HmiUser::fromJson(object);
        // An entry without an id could not be found again by hmiFindUser, so it is dropped without
        // a message.
        if (!u.id.isEmpty())
            users.append(std::move(u));
    }
    return users;
}

QJsonArray hmiUsersToJson(const QVector<HmiUser> &users, bool projectForm)
{
    QJsonArray array;
    for (const HmiUser &u : users)
        array.append(projectForm ? u.toProjectJson() : u.toJson());
    return array;
}

HmiUserSettings hmiUserSettingsFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return HmiUserSettings();
    const QJsonObject object = value.toObject();
    // Two shapes are read: an object that holds the settings under "settings", or the settings
    // object itself. Once the member exists it decides, and if it is not an object the settings
    // are read from an empty one.
    if (object.contains(QLatin1String("settings")))
        return HmiUserSettings::fromJson(object.value(QLatin1String("settings")).toObject());
    return HmiUserSettings::fromJson(object);
}

QJsonObject hmiUserSettingsToJson(const HmiUserSettings &settings)
{
    return settings.toJson();
}

QString hmiMakeSecretHash(const QString &secret)
{
    return Hmi::makeSecretHash(secret);
}

bool hmiSecretHashLooksValid(const QString &stored)
{
    return Hmi::secretHashLooksValid(stored);
}

bool hmiVerifySecretHash(const QString &stored, const QString &secret)
{
    return Hmi::verifySecretHash(stored, secret);
}

QString hmiNormalizeSecretKind(const QString &kind)
{
    return Hmi::normalizeSecretKind(kind);
}

// The message doubles as the verdict: empty means valid. *error is written on success too, which
// clears an older text. A kind that does not normalize to "password" is checked as a PIN.
bool hmiSecretLooksValid(const QString &kind, const QString &secret, QString *error)
{
    QString message;
    if (secret.isEmpty()) {
        message = tr("PIN/password is empty");
    } else if (hmiNormalizeSecretKind(kind) == QLatin1String("password")) {
        if (secret.size() < 6 || secret.size() > 32) {
            message = tr("password must be 6-32 characters");
        } else {
            for (QChar c : secret) {
                // The bounds leave out the space (0x20), control characters and everything beyond
                // ASCII.
                if (c.unicode() < 0x21 || c.unicode() > 0x7E) {
                    message = tr("password may only contain printable ASCII characters 0x21-0x7E (no spaces)");
                    break;
                }
            }
        }
    } else if (secret.size() < 4 || secret.size() > 8) {
        message = tr("PIN must be 4-8 digits");
    } else if (!allAsciiDigits(secret)) {
        // Reached only with 4 to 8 characters, so "12a4" is refused here but "12a" already for its
        // length.
        message = tr("PIN may only contain digits");
    }
    if (error)
        *error = message;
    return message.isEmpty();
}

// An empty secret is a request to remove the secret and succeeds, although hmiSecretLooksValid
// refuses an empty text; hence the test comes first. When false is returned the user is unchanged,
// its secretKind included.
bool hmiSetUserSecret(HmiUser *user, const QString &kind, const QString &secret)
{
    if (!user)
        return false;
    const QString normalized = hmiNormalizeSecretKind(kind);
    if (secret.isEmpty()) {
        user->secretKind = normalized;
        user->pin.clear();
        user->pinHash.clear();
        return true;
    }
    if (!hmiSecretLooksValid(normalized, secret))
        return false;
    user->secretKind = normalized;
    user->pinHash = Hmi::makeSecretHash(secret);
    user->pin.clear(); // the plain secret is not kept once it is hashed
    return true;
}

// Hashes the pin as given, without the length and digit checks of hmiSetUserSecret, and an empty
// pin does not clear the hash here.
void hmiSetUserPin(HmiUser *user, const QString &pin)
{
    if (!user)
        return;
    user->secretKind = QStringLiteral("pin");
    user->pinHash = Hmi::makeSecretHash(pin);
    user->pin.clear();
}

// Goes by the form of the stored hash, not by its mere presence, so a malformed pinHash counts as
// no PIN.
bool hmiUserHasPin(const HmiUser &user)
{
    return Hmi::secretHashLooksValid(user.pinHash);
}

// Without a well-formed hash no secret matches, not even an empty one. secretKind plays no part,
// so passwords are verified here too.
bool hmiVerifyUserPin(const HmiUser &user, const QString &secret)
{
    return hmiUserHasPin(user) && Hmi::verifySecretHash(user.pinHash, secret);
}

// The pointer leads into the caller's vector and is good only until that vector changes or goes
// away.
const HmiUser *hmiFindUser(const QVector<HmiUser> &users, const QString &id)
{
    if (id.isEmpty())
        return nullptr;
    const int i = indexOfIdIn(users, id);
    return i < 0 ? nullptr : &users.at(i);
}

int hmiIndexOfId(const QVector<HmiUser> &users, const QString &id)
{
    return indexOfIdIn(users, id);
}

// A known user without a usable secret gets the guest level: level 7 with no hash and guestLevel 2
// gives 2. An unknown or empty id gives the guest level too.
int hmiEffectiveUserLevel(const QVector<HmiUser> &users, const HmiUserSettings &settings, const QString &userId)
{
    const HmiUser *user = hmiFindUser(users, userId);
    if (user && hmiUserHasPin(*user))
        return user->level;
    return qBound(0, settings.guestLevel, 9);
}

// Unlike the level, the name does not depend on a secret; an unknown id gives an empty text.
QString hmiEffectiveUserName(const QVector<HmiUser> &users, const QString &userId)
{
    const HmiUser *user = hmiFindUser(users, userId);
    if (!user)
        return QString();
    return user->name.isEmpty() ? user->id : user->name;
}
