/*
 * Turns a saved password into a text record and back. protect gets the per-user key from the
 * SecretStore, seals the UTF-8 password with AES-256-GCM and puts the base64 result behind the
 * marker. unprotect strips the marker, decodes the record and opens it. seal and open share one
 * layout of nonce, tag and associated data, and KeyWipe clears the fetched key on every return
 * path.
 */
#include "storage/PasswordProtection.h"

#include "storage/SecretStore.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

constexpr QLatin1StringView marker("qsp1:");
constexpr int keySize = 32;
constexpr int nonceSize = 12;
constexpr int tagSize = 16;
// This text is authenticated but not stored: open must pass the same bytes, so changing it leaves
// every saved record unopenable.
const QByteArray associatedData("Quarn account password");

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The output is nonce, cipher text, then tag. An 8-byte password gives 12 + 8 + 16 = 36 bytes,
// which is 48 base64 characters, or a 53-character record with the marker.
std::optional<QByteArray> seal(const QByteArray& key, const QByteArray& plain)
{
    // Each seal takes a fresh random nonce, since GCM must never reuse one under the same key.
    QByteArray nonce(nonceSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), nonceSize) != 1)
        return std::nullopt;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // GCM cipher text is as long as its input, so the spare bytes are cut off by the truncate
    // below.
    QByteArray sealed(plain.size() + 16, Qt::Uninitialized);
    QByteArray tag(tagSize, Qt::Uninitialized);
    int length = 0;
    int total = 0;
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(associatedData.constData()),
                          static_cast<int>(associatedData.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out, &length, reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<int>(plain.size())) != 1)
        return std::nullopt;
    total = length;
    // The tag only exists after the final step.
    if (EVP_EncryptFinal_ex(ctx.get(), out + total, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag.data()) != 1)
        return std::nullopt;
    total += length;
    sealed.truncate(total);
    return nonce + sealed + tag;
}

std::optional<QByteArray> open(const QByteArray& key, const QByteArray& data)
{
    // Anything shorter than a nonce plus a tag (28 bytes) cannot be a sealed record.
    if (data.size() < nonceSize + tagSize)
        return std::nullopt;
    const QByteArray nonce = data.left(nonceSize);
    QByteArray tag = data.right(tagSize);
    const QByteArray sealed = data.mid(nonceSize, data.size() - nonceSize - tagSize);
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray plain(sealed.size() + 16, Qt::Uninitialized);
    int length = 0;
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(associatedData.constData()),
                          static_cast<int>(associatedData.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out, &length, reinterpret_cast<const unsigned char*>(sealed.constData()),
                          static_cast<int>(sealed.size())) != 1)
        return std::nullopt;
    int total = length;
    // The expected tag is set before the final step, and that step fails on a wrong key or altered
    // bytes. Those cases give nullopt, never garbage text.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), out + total, &length) != 1)
        return std::nullopt;
    total += length;
    plain.truncate(total);
    return plain;
}

// Overwrites the key once it has done its work, so that it lingers in no freed memory (nor in a
// core dump taken later).
class KeyWipe
{
public:
    // KeyWipe holds a reference, not a copy, so it wipes whatever the optional holds at scope end,
    // including a key made after construction.
    explicit KeyWipe(std::optional<QByteArray>& key) : m_key(key) {}
    ~KeyWipe()
    {
        if (m_key && !m_key->isEmpty())
            OPENSSL_cleanse(m_key->data(), size_t(m_key->size()));
    }
    KeyWipe(const KeyWipe&) = delete;
    KeyWipe& operator=(const KeyWipe&) = delete;

private:
    std::optional<QByteArray>& m_key;
};

} // namespace

PasswordProtection::PasswordProtection(SecretStore& store) : m_store(store) {}

bool PasswordProtection::isProtected(const QString& record)
{
    return record.startsWith(marker);
}

std::optional<QString> PasswordProtection::protect(const QString& password)
{
    std::optional<QByteArray> key = m_store.lookupKey();
    const KeyWipe wipeKey(key);
    if (!key)
        return std::nullopt;
    // An empty key (none stored yet), or one of any other size, is replaced by a new random key.
    // That key must be stored before it is used, and a failed store saves nothing.
    if (key->size() != keySize) {
        key->resize(keySize);
        if (RAND_bytes(reinterpret_cast<unsigned char*>(key->data()), keySize) != 1 ||
            !m_store.storeKey(*key))
            return std::nullopt;
    }
    const std::optional<QByteArray> sealed = seal(*key, password.toUtf8());
    if (!sealed)
        return std::nullopt;
    return marker + QString::fromLatin1(sealed->toBase64());
}

std::optional<QString> PasswordProtection::unprotect(const QString& record)
{
    // A record without the marker is handed back unchanged as the plain-text password.
    if (!isProtected(record))
        return record;
    std::optional<QByteArray> key = m_store.lookupKey();
    const KeyWipe wipeKey(key);
    // Unlike protect, this path does not replace a missing or wrong-size key.
    if (!key || key->size() != keySize)
        return std::nullopt;
    // Invalid base64 gives nullopt instead of partly decoded bytes.
    const auto decoded = QByteArray::fromBase64Encoding(record.mid(marker.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const std::optional<QByteArray> plain = open(*key, *decoded);
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}
