#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Credentials kept on disk under a key of the user's own random secret (a
// private settings file only the user may read), this machine and a context
// text (version 2): AES-256-CBC with a random IV, Base64 of IV and cipher
// text. A text of another machine, user or context decrypts to nothing.
// Failures give empty results; nothing throws.
namespace CredentialCipher {

// The 32-byte key, or empty when the machine has no id or the secret cannot be had.
QByteArray deriveKey(const QString &context);
// The key of earlier versions, made from the machine id and a constant alone:
// what they stored is still read, and then enciphered again under deriveKey.
QByteArray deriveLegacyKey(const QString &context);
// Why keys stored before may not read here, empty when nothing is known against them: the key file's refusal
// (a link, another account's, unreadable), a missing or damaged key file made anew, or no machine id.
QString keyFileTrouble();
// The file of the user's secret: "Quorvantis/credentials.ini" in the user's configuration folder.
QString secretFilePath();
QString encryptBytes(const QByteArray &plain, const QByteArray &key);
QByteArray decryptBytes(const QString &stored, const QByteArray &key);
QByteArray pkcs7Pad(const QByteArray &bytes);
QString encryptText(const QString &text, const QString &context);
// underLegacyKey (may be null) tells a text read under the earlier key.
QString decryptText(const QString &stored, const QString &context, bool *underLegacyKey = nullptr);
// Trimmed printable UTF-8 text, the only text stored and read back as a credential.
bool isCredentialText(const QByteArray &plain);

// Whether this machine has the id the key is bound to.
bool machineIdAvailable();
// Where the machine id comes from (QSysInfo::machineUniqueId unless set);
// an empty function restores that.
void setMachineIdSource(std::function<QByteArray()> source);

} // namespace CredentialCipher
