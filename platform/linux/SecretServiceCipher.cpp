/*
 * Agrees on a key with the Secret Service and encrypts and decrypts secrets with it, using
 * libgcrypt for the arithmetic and AES and Qt for the HMAC steps. The constructor makes the key
 * pair, agree() combines the private half with the service's public key into m_key, and only then
 * do seal() and open() give results. Numbers and cipher handles sit in owning pointers, so early
 * returns release them. Failures show as empty keys, false or nullopt, not as exceptions. The
 * private key and the agreed key are overwritten on destruction.
 */
#include "platform/linux/SecretServiceCipher.h"

#include <QMessageAuthenticationCode>
#include <cstring>
#include <gcrypt.h>
#include <memory>
#include <mutex>

namespace brevito {

namespace {

// The Second Oakley Group (RFC 2409), generator 2.
constexpr const char *groupPrime = "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22"
                                   "514A08798E3404DDEF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7E"
                                   "C6F44C42E9A637ED6B0BFF5CB6F406B7EDEE386BFB5A899FA5AE9F24117C4B1FE649286651ECE6"
                                   "5381FFFFFFFFFFFFFFFF";
constexpr int groupBits = 1024;
constexpr int groupBytes = groupBits / 8;
constexpr int blockBytes = 16;

// libgcrypt is in the process already (the D-Bus library brings it), so it
// costs next to nothing where a second crypto library would cost megabytes.
void initialise()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The library is shared by the whole process, so another user may have finished its setup
        // already; it is then left as it is. Otherwise the version check has to come first, since
        // it also initialises the library.
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            gcry_check_version(nullptr);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
    });
}

struct ReleaseNumber {
    void operator()(gcry_mpi_t value) const { gcry_mpi_release(value); }
};
using Number = std::unique_ptr<gcry_mpi, ReleaseNumber>;

struct CloseCipher {
    void operator()(gcry_cipher_hd_t handle) const { gcry_cipher_close(handle); }
};
using CipherHandle = std::unique_ptr<gcry_cipher_handle, CloseCipher>;

Number prime()
{
    gcry_mpi_t value = nullptr;
    // For hexadecimal input the length is given as 0 and the text is read up to its terminating
    // zero.
    gcry_mpi_scan(&value, GCRYMPI_FMT_HEX, groupPrime, 0, nullptr);
    return Number(value);
}

Number fromBytes(const QByteArray &bytes)
{
    gcry_mpi_t value = nullptr;
    // Empty and unreadable input both give a null number, which callers must test before using it.
    if (bytes.isEmpty()
        || gcry_mpi_scan(&value, GCRYMPI_FMT_USG, bytes.constData(), size_t(bytes.size()), nullptr) != 0)
        return nullptr;
    return Number(value);
}

// Big-endian, padded with leading zeros to `width` bytes when it is given.
QByteArray toBytes(gcry_mpi_t value, int width = 0)
{
    // Rounds up to whole bytes: 1017 bits need 128 bytes, 1016 bits need 127.
    const size_t length = (gcry_mpi_get_nbits(value) + 7) / 8;
    QByteArray bytes(std::max<qsizetype>(width, qsizetype(length)), '\0');
    size_t written = 0;
    // The digits are written at the end of the buffer, so what remains in front stays zero: a
    // 127-byte number at width 128 gets one leading zero byte.
    auto *end = reinterpret_cast<unsigned char *>(bytes.data()) + bytes.size() - length;
    gcry_mpi_print(GCRYMPI_FMT_USG, end, length, &written, value);
    return bytes;
}

void wipe(QByteArray &bytes)
{
    // explicit_bzero is not optimised away as a plain memset before destruction may be. data()
    // detaches a shared array, so the caller must hold the only reference for the real bytes to be
    // cleared.
    if (!bytes.isEmpty())
        explicit_bzero(bytes.data(), size_t(bytes.size()));
}

std::optional<CipherHandle> aes(const std::array<unsigned char, 16> &key, const QByteArray &iv)
{
    gcry_cipher_hd_t handle = nullptr;
    // The initialisation vector may come from the service, so its length is checked before the
    // library sees it.
    if (iv.size() != blockBytes || gcry_cipher_open(&handle, GCRY_CIPHER_AES128, GCRY_CIPHER_MODE_CBC, 0) != 0)
        return std::nullopt;
    // Owned from here on, so a failure to set the key or the vector still closes the handle.
    CipherHandle owned(handle);
    if (gcry_cipher_setkey(handle, key.data(), key.size()) != 0
        || gcry_cipher_setiv(handle, iv.constData(), size_t(iv.size())) != 0)
        return std::nullopt;
    return owned;
}

} // namespace

SecretServiceCipher::SecretServiceCipher()
{
    // Has to run before the first libgcrypt number is made below.
    initialise();
    const Number p = prime();
    const Number two(gcry_mpi_set_ui(nullptr, 2));
    const Number exponent(gcry_mpi_snew(groupBits));
    gcry_mpi_randomize(exponent.get(), groupBits, GCRY_STRONG_RANDOM);
    // Brings the random exponent below the prime. The early return that follows leaves both keys
    // empty, which publicKey() shows and agree() answers with false.
    gcry_mpi_mod(exponent.get(), exponent.get(), p.get());
    // An exponent of 0 or 1 would give the key away.
    if (gcry_mpi_cmp_ui(exponent.get(), 1) <= 0)
        return;
    const Number result(gcry_mpi_new(groupBits));
    gcry_mpi_powm(result.get(), two.get(), exponent.get(), p.get());
    m_privateKey = toBytes(exponent.get(), groupBytes);
    m_publicKey = toBytes(result.get());
}

SecretServiceCipher::~SecretServiceCipher()
{
    wipe(m_privateKey);
    if (m_key)
        explicit_bzero(m_key->data(), m_key->size());
}

bool SecretServiceCipher::agree(const QByteArray &servicePublicKey)
{
    const Number p = prime();
    const Number theirs = fromBytes(servicePublicKey);
    const Number highest(gcry_mpi_new(groupBits));
    gcry_mpi_sub_ui(highest.get(), p.get(), 1);
    // Accepts 2 up to the prime minus 2. A public key of 0 or 1 would give that same number as the
    // shared value, and the prime minus 1 could give only 1 or itself, whatever the private key
    // is.
    if (m_privateKey.isEmpty() || !theirs || gcry_mpi_cmp_ui(theirs.get(), 1) <= 0
        || gcry_mpi_cmp(theirs.get(), highest.get()) >= 0)
        return false;
    const Number exponent = fromBytes(m_privateKey);
    const Number shared(gcry_mpi_snew(groupBits));
    gcry_mpi_powm(shared.get(), theirs.get(), exponent.get(), p.get());

    // HKDF-SHA256 with no salt and no info, cut to the AES-128 key.
    QByteArray input = toBytes(shared.get(), groupBytes);
    // The shared number is hashed at its full 128 bytes, leading zeros included. Both sides must
    // hash the same bytes, so a dropped zero would give them different keys.
    QByteArray pseudoRandom = QMessageAuthenticationCode::hash(input, QByteArray(32, '\0'), QCryptographicHash::Sha256);
    // The expand step needs a single round, whose input is just the counter byte 1. It yields 32
    // bytes, of which the first 16 become the key.
    QByteArray output = QMessageAuthenticationCode::hash(QByteArray(1, '\x01'), pseudoRandom, QCryptographicHash::Sha256);
    std::array<unsigned char, 16> key {};
    std::copy_n(output.constData(), key.size(), key.begin());
    m_key = key;
    wipe(input);
    wipe(pseudoRandom);
    wipe(output);
    return true;
}

std::optional<SecretServiceCipher::Sealed> SecretServiceCipher::seal(const QByteArray &secret) const
{
    if (!m_key)
        return std::nullopt;
    QByteArray iv(blockBytes, '\0');
    // A fresh vector for each call makes the same secret encrypt differently every time; it
    // travels beside the ciphertext, as open() needs it.
    gcry_create_nonce(iv.data(), size_t(iv.size()));
    const std::optional<CipherHandle> cipher = aes(*m_key, iv);
    if (!cipher)
        return std::nullopt;
    // PKCS#7: always at least one byte of padding, each holding the count.
    const int padding = blockBytes - int(secret.size() % blockBytes);
    // A copy is padded and encrypted in place, so the caller's secret stays as it was. A 5-byte
    // secret gets 11 bytes of value 11; a 16-byte one gets a whole further block of value 16.
    QByteArray value = secret;
    value.append(padding, char(padding));
    // No input buffer means that value is both input and output. After a failure it may still hold
    // the plain secret and is wiped.
    if (gcry_cipher_encrypt(cipher->get(), value.data(), size_t(value.size()), nullptr, 0) != 0) {
        wipe(value);
        return std::nullopt;
    }
    return Sealed{iv, value};
}

std::optional<QByteArray> SecretServiceCipher::open(const Sealed &sealed) const
{
    // CBC works on whole blocks. At least one block also guarantees that back() and the padding
    // check below stay inside the array.
    if (!m_key || sealed.value.isEmpty() || sealed.value.size() % blockBytes != 0)
        return std::nullopt;
    const std::optional<CipherHandle> cipher = aes(*m_key, sealed.parameters);
    if (!cipher)
        return std::nullopt;
    QByteArray plain = sealed.value;
    const bool decrypted = gcry_cipher_decrypt(cipher->get(), plain.data(), size_t(plain.size()), nullptr, 0) == 0;
    // Read as unsigned, since a byte above 127 could otherwise turn negative. A failed decryption
    // counts as padding 0, which the range check rejects, so one branch handles both failures.
    const int padding = decrypted ? static_cast<unsigned char>(plain.back()) : 0;
    const bool padded = padding >= 1 && padding <= blockBytes
        && std::all_of(plain.cend() - padding, plain.cend(), [&](char byte) { return byte == char(padding); });
    if (!padded) {
        wipe(plain);
        return std::nullopt;
    }
    plain.chop(padding);
    return plain;
}

} // namespace brevito
