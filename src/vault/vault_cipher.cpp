/*
 * Enciphers vault passwords and turns them into stored hexadecimal text and back. libgcrypt is
 * initialised once per process. IdeaBlock wraps one keyed IDEA handle in ECB mode, and chain does
 * the chaining by hand on top of it, so one routine serves both directions. Stored text passes
 * through GBK encoding, chain, then upper-case hex; reading reverses those steps.
 */
#include "vault/vault_cipher.h"

#include <gcrypt.h>

#include <mutex>
#include <string_view>

#include "base/gbk.h"
#include "users/user_login.h"

namespace pelmora::tools {
namespace {

// Changing this constant makes every existing password vault unreadable.
constexpr std::string_view kVaultKeySeed = "NBSm9AlCZo9iTC";

void initGcrypt() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Another part of the process may already have finished initialisation; its settings are
        // then left alone.
        if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) return;
        // The version check comes before the other libgcrypt calls, and secure memory is disabled
        // before initialisation is marked finished.
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

// An IDEA block cipher keyed once; invalid when the key could not be set.
class IdeaBlock {
public:
    explicit IdeaBlock(const QByteArray& key) {
        initGcrypt();
        // A key of any size other than 16 bytes leaves the block invalid without opening a handle.
        if (key.size() != kIdeaKeyBytes) return;
        // ECB on one block at a time; the chaining is done in chain.
        if (gcry_cipher_open(&handle_, GCRY_CIPHER_IDEA, GCRY_CIPHER_MODE_ECB, 0) != 0) {
            handle_ = nullptr;
            return;
        }
        if (gcry_cipher_setkey(handle_, key.constData(), size_t(key.size())) != 0) {
            gcry_cipher_close(handle_);
            handle_ = nullptr;
        }
    }
    ~IdeaBlock() {
        if (handle_) gcry_cipher_close(handle_);
    }
    IdeaBlock(const IdeaBlock&) = delete;
    IdeaBlock& operator=(const IdeaBlock&) = delete;

    bool valid() const { return handle_ != nullptr; }
    // Each works on one block of kIdeaBlockBytes in place.
    bool encrypt(unsigned char* block) const {
        return gcry_cipher_encrypt(handle_, block, kIdeaBlockBytes, nullptr, 0) == 0;
    }
    bool decrypt(unsigned char* block) const {
        return gcry_cipher_decrypt(handle_, block, kIdeaBlockBytes, nullptr, 0) == 0;
    }

private:
    gcry_cipher_hd_t handle_ = nullptr;
};

QByteArray oneBlock(const QByteArray& key, const QByteArray& block, bool encrypting) {
    IdeaBlock idea(key);
    if (!idea.valid() || block.size() != kIdeaBlockBytes) return {};
    // The cipher works in place, so it runs on a copy and the caller's block stays unchanged.
    QByteArray out = block;
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    return (encrypting ? idea.encrypt(p) : idea.decrypt(p)) ? out : QByteArray();
}

// CBC over the whole blocks, the residual bytes XORed with the encipherment of the last
// chaining value (docs/vault-cipher.md). Empty on a cipher failure.
QByteArray chain(const QByteArray& in, const QString& keyText, bool encrypting) {
    if (in.isEmpty()) return {};
    IdeaBlock idea(VaultKeyOf(keyText));
    if (!idea.valid()) return {};
    unsigned char chaining[kIdeaBlockBytes];
    // The first chaining value is the encipherment of a block filled with kVaultIvFill.
    std::fill(std::begin(chaining), std::end(chaining), kVaultIvFill);
    if (!idea.encrypt(chaining)) return {};

    QByteArray out = in;
    auto* data = reinterpret_cast<unsigned char*>(out.data());
    const int whole = int(in.size()) / kIdeaBlockBytes * kIdeaBlockBytes;
    for (int at = 0; at < whole; at += kIdeaBlockBytes) {
        unsigned char* block = data + at;
        if (encrypting) {
            // Encrypting: XOR with the chaining value, then encipher; the result chains the next
            // block.
            for (int i = 0; i < kIdeaBlockBytes; ++i) block[i] ^= chaining[i];
            if (!idea.encrypt(block)) return {};
            std::copy(block, block + kIdeaBlockBytes, chaining);
        } else {
            // The ciphertext is copied before it is deciphered in place, because it becomes the
            // next chaining value.
            unsigned char next[kIdeaBlockBytes];
            std::copy(block, block + kIdeaBlockBytes, next);
            if (!idea.decrypt(block)) return {};
            for (int i = 0; i < kIdeaBlockBytes; ++i) block[i] ^= chaining[i];
            std::copy(next, next + kIdeaBlockBytes, chaining);
        }
    }
    if (whole < in.size()) {
        // The residual bytes are XORed with one more encipherment of the chaining value, the same
        // in both directions, so the output keeps the input's length. With 11 bytes, whole is 8
        // and bytes 8 to 10 use the first three key-stream bytes; with 5 bytes, whole is 0 and
        // only this step runs.
        if (!idea.encrypt(chaining)) return {};
        for (int i = whole; i < in.size(); ++i) data[i] ^= chaining[i - whole];
    }
    return out;
}

}  // namespace

// Built from the seed on each call and read as Latin-1 text.
QString GetVaultKey() { return QString::fromLatin1(users::ScramblePassword(kVaultKeySeed)); }

QByteArray Sha1(const QByteArray& bytes) {
    initGcrypt();
    QByteArray digest(int(gcry_md_get_algo_dlen(GCRY_MD_SHA1)), '\0');
    gcry_md_hash_buffer(GCRY_MD_SHA1, digest.data(), bytes.constData(), size_t(bytes.size()));
    return digest;
}

QByteArray IdeaEncryptBlock(const QByteArray& key, const QByteArray& block) {
    return oneBlock(key, block, true);
}

QByteArray IdeaDecryptBlock(const QByteArray& key, const QByteArray& block) {
    return oneBlock(key, block, false);
}

QByteArray VaultKeyOf(const QString& keyText) {
    const std::string bytes = gbk::fromUnicode(keyText);
    // SHA-1 gives 20 bytes, and IDEA takes the first 16.
    return Sha1(QByteArray(bytes.data(), qsizetype(bytes.size()))).left(kIdeaKeyBytes);
}

QByteArray EncipherBytes(const QByteArray& plain, const QString& keyText) {
    return chain(plain, keyText, true);
}

QByteArray DecipherBytes(const QByteArray& cipher, const QString& keyText) {
    return chain(cipher, keyText, false);
}

QString EncryptStoredText(const QString& text, const QString& keyText) {
    const std::string bytes = gbk::fromUnicode(text);
    const QByteArray cipher =
        EncipherBytes(QByteArray(bytes.data(), qsizetype(bytes.size())), keyText);
    // Each byte becomes two upper-case digits, so a 25-byte password fills 50 characters.
    return QString::fromLatin1(cipher.toHex().toUpper());
}

QString DecryptStoredText(const QString& hexText, const QString& keyText, bool* ok) {
    if (ok) *ok = false;
    if (hexText.size() % 2 != 0) return {};
    // Every character is checked here, so only a well-formed text reaches fromHex.
    for (const QChar c : hexText) {
        const char16_t u = c.unicode();
        const bool hex =
            (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
        if (!hex) return {};
    }
    const QByteArray cipher = QByteArray::fromHex(hexText.toLatin1());
    const QByteArray plain = DecipherBytes(cipher, keyText);
    // chain returns empty on a failure, so a size mismatch marks a cipher failure; an empty text
    // gives empty bytes on both sides and counts as ok.
    if (plain.size() != cipher.size()) return {};
    if (ok) *ok = true;
    return gbk::toUnicode(std::string_view(plain.constData(), size_t(plain.size())));
}

}  // namespace pelmora::tools
