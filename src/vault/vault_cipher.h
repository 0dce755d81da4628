#pragma once
// The cipher of the password vault: how a password is kept in PassManage.PassWord. IDEA with a
// 128-bit key taken from the SHA-1 digest of a key text, chained as CBC with the residual block
// enciphered as a key stream, so that the enciphered bytes are exactly as many as the GBK bytes
// of the password; they are stored as upper-case hexadecimal text. docs/vault-cipher.md writes
// the construction down byte by byte. DO NOT CHANGE any step: stored vaults must stay readable.
//
// libgcrypt provides IDEA and SHA-1; it is initialised on first use.

#include <QByteArray>
#include <QString>

namespace pelmora::tools {

// DO NOT CHANGE: stored in data files. The byte every byte of the block is set to before it is
// enciphered into the chaining value of the first block.
inline constexpr unsigned char kVaultIvFill = 0xFF;
inline constexpr int kIdeaBlockBytes = 8;
inline constexpr int kIdeaKeyBytes = 16;

// The key text of the password vault, 14 letters and digits, built on every call; it is never
// stored, shown or logged.
QString GetVaultKey();

// The SHA-1 digest (20 bytes) of the bytes.
QByteArray Sha1(const QByteArray& bytes);
// One IDEA block (8 bytes) enciphered or deciphered with a 16-byte key. Empty when the sizes are
// wrong or the cipher is not available.
QByteArray IdeaEncryptBlock(const QByteArray& key, const QByteArray& block);
QByteArray IdeaDecryptBlock(const QByteArray& key, const QByteArray& block);

// The vault key of a key text: the first 16 bytes of SHA-1 over the text's GBK bytes.
QByteArray VaultKeyOf(const QString& keyText);

// Enciphers the bytes with the key text; the result is as long as the input.
QByteArray EncipherBytes(const QByteArray& plain, const QString& keyText);
QByteArray DecipherBytes(const QByteArray& cipher, const QString& keyText);

// The text's GBK bytes enciphered with the key text, as upper-case hexadecimal text (two
// characters a byte). Empty text gives empty text. Characters that GBK cannot hold are not
// refused here (the vault checks passwords first, see password_vault.h).
QString EncryptStoredText(const QString& text, const QString& keyText);
// The reverse: the hexadecimal text turned back into bytes, deciphered and read as GBK. A text
// that is not an even number of hexadecimal digits gives empty text and sets *ok to false.
QString DecryptStoredText(const QString& hexText, const QString& keyText, bool* ok = nullptr);

}  // namespace pelmora::tools
