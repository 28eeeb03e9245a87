#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Credentials kept on disk under a key bound to this machine and a context
// text (version 2): AES-256-CBC with a random IV, Base64 of IV and cipher
// text. A text of another machine or another context decrypts to nothing.
// Failures give empty results; nothing throws.
namespace CredentialCipher {

// The 32-byte key, or empty when the machine has no id.
QByteArray deriveKey(const QString &context);
QString encryptBytes(const QByteArray &plain, const QByteArray &key);
QByteArray decryptBytes(const QString &stored, const QByteArray &key);
QByteArray pkcs7Pad(const QByteArray &bytes);
QString encryptText(const QString &text, const QString &context);
QString decryptText(const QString &stored, const QString &context);
// Trimmed printable UTF-8 text, the only text stored and read back as a credential.
bool isCredentialText(const QByteArray &plain);

// Whether this machine has the id the key is bound to.
bool machineIdAvailable();
// Where the machine id comes from (QSysInfo::machineUniqueId unless set);
// an empty function restores that.
void setMachineIdSource(std::function<QByteArray()> source);

} // namespace CredentialCipher
