#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <memory>

namespace zidurez {

// Overwrites the bytes before releasing them.
struct SecretWiper {
    std::size_t size = 0;
    void operator()(unsigned char *p) const;
};

// A buffer for keys and other secrets. It is never implicitly shared: copies are explicit
// (clone()), moves leave the source empty, and the bytes are overwritten (OPENSSL_cleanse) before
// the memory is released by clear(), assignment or destruction. It has no text form and is never
// logged. The size is fixed at construction, so the bytes are never reallocated and left behind.
class SecretBytes {
public:
    SecretBytes() = default;
    // `size` zero bytes.
    explicit SecretBytes(qsizetype size);
    ~SecretBytes();

    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;
    SecretBytes(SecretBytes &&other) noexcept;
    SecretBytes &operator=(SecretBytes &&other) noexcept;

    // A copy of `bytes`. The source is left as it is; prefer takeFrom() for a QByteArray the caller
    // owns.
    static SecretBytes copyOf(QByteArrayView bytes);
    // Copies `source` and then overwrites and clears it, so the only copy left is this one. A
    // QByteArray that shares its data with another one is detached first and only its own copy is
    // wiped: the caller must not keep other copies of a secret.
    static SecretBytes takeFrom(QByteArray &source);
    // `size` bytes from the secure random generator.
    static SecretBytes random(qsizetype size);

    SecretBytes clone() const;

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    unsigned char *data() { return m_data.get(); }
    const unsigned char *data() const { return m_data.get(); }
    QByteArrayView view() const { return QByteArrayView(m_data.get(), m_size); }
    // An ordinary QByteArray copy for APIs that need one (base64 for the keychain). That copy is
    // not wiped: keep it short-lived.
    QByteArray toByteArrayCopy() const;

    // Overwrites the bytes with zeros, keeping the size.
    void wipe();
    // Wipes and releases the bytes; the buffer becomes empty.
    void clear();

    // Constant-time comparison of two buffers of the same size.
    bool equals(const SecretBytes &other) const;

private:
    std::unique_ptr<unsigned char[], SecretWiper> m_data;
    qsizetype m_size = 0;
};

} // namespace zidurez
