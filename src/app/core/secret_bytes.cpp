/*
 * Keeps the bytes in a unique_ptr whose deleter carries their length, so destruction, clear() and
 * move assignment all overwrite the memory on one path. The other ways to make a filled buffer
 * build on the sizing constructor: clone() and takeFrom() go through copyOf(), and random() fills
 * a fresh buffer. An empty secret owns no memory.
 */
#include "app/core/secret_bytes.h"

#include "app/core/errors.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <climits>
#include <cstring>

namespace zidurez {

void SecretWiper::operator()(unsigned char *p) const {
    if (!p)
        return;
    OPENSSL_cleanse(p, size);
    delete[] p;
}

SecretBytes::SecretBytes(qsizetype size) {
    if (size < 0)
        throw ArgumentError(QStringLiteral("Invalid secret size"));
    if (size == 0)
        return;
    // The trailing () zeroes the array. The length is stored in the deleter because the deleter
    // receives only the pointer.
    m_data = std::unique_ptr<unsigned char[], SecretWiper>(new unsigned char[size](), SecretWiper{std::size_t(size)});
    m_size = size;
}

SecretBytes::~SecretBytes() = default;

SecretBytes::SecretBytes(SecretBytes &&other) noexcept
    : m_data(std::move(other.m_data)), m_size(other.m_size) {
    other.m_size = 0;
}

SecretBytes &SecretBytes::operator=(SecretBytes &&other) noexcept {
    if (this != &other) {
        // The deleter moves with the pointer, so the old bytes are wiped with their own length
        // before the new length takes over.
        m_data = std::move(other.m_data);  // the old bytes are wiped by the deleter
        m_size = other.m_size;
        other.m_size = 0;
    }
    return *this;
}

SecretBytes SecretBytes::copyOf(QByteArrayView bytes) {
    SecretBytes secret(bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(secret.data(), bytes.data(), std::size_t(bytes.size()));
    return secret;
}

SecretBytes SecretBytes::takeFrom(QByteArray &source) {
    SecretBytes secret = copyOf(source);
    if (!source.isEmpty())
        OPENSSL_cleanse(source.data(), std::size_t(source.size()));
    source.clear();
    return secret;
}

SecretBytes SecretBytes::random(qsizetype size) {
    SecretBytes secret(size);
    // RAND_bytes takes an int count, hence the INT_MAX limit. A size of 0 returns an empty secret
    // without asking the generator.
    if (size > INT_MAX || (size > 0 && RAND_bytes(secret.data(), int(size)) != 1))
        throw StateError(QStringLiteral("The secure random generator failed"));
    return secret;
}

SecretBytes SecretBytes::clone() const { return copyOf(view()); }

QByteArray SecretBytes::toByteArrayCopy() const {
    return QByteArray(reinterpret_cast<const char *>(m_data.get()), m_size);
}

void SecretBytes::wipe() {
    if (m_data)
        OPENSSL_cleanse(m_data.get(), std::size_t(m_size));
}

void SecretBytes::clear() {
    m_data.reset();
    m_size = 0;
}

// Sizes are compared openly and only the contents in constant time. Two empty secrets are equal.
bool SecretBytes::equals(const SecretBytes &other) const {
    if (m_size != other.m_size)
        return false;
    if (m_size == 0)
        return true;
    return CRYPTO_memcmp(m_data.get(), other.m_data.get(), std::size_t(m_size)) == 0;
}

} // namespace zidurez
