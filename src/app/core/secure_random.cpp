#include "app/core/secure_random.h"

#include "app/core/errors.h"

#include <openssl/rand.h>

#include <cerrno>
#include <climits>
#ifdef Q_OS_LINUX
#include <sys/random.h>
#endif

namespace zidurez {

namespace {

// Fills `out` from the kernel's generator, the one the crypto library seeds itself from; false when
// the kernel cannot. Asking it directly spares a start-up the crypto library's generator set-up,
// which costs more than all the bytes a session asks for.
bool fillFromKernel(char *out, qsizetype count) {
#ifdef Q_OS_LINUX
    while (count > 0) {
        const ssize_t got = ::getrandom(out, std::size_t(count), 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out += got;
        count -= got;
    }
    return true;
#else
    Q_UNUSED(out);
    return count == 0;
#endif
}

} // namespace

QByteArray secureRandomBytes(qsizetype count) {
    if (count < 0 || count > INT_MAX)
        throw ArgumentError(QStringLiteral("Invalid random byte count"));
    QByteArray bytes(count, Qt::Uninitialized);
    if (count > 0 && !fillFromKernel(bytes.data(), count)
        && RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), int(count)) != 1)
        throw StateError(QStringLiteral("The secure random generator failed"));
    return bytes;
}

QString secureRandomHex(qsizetype byteCount) {
    return QString::fromLatin1(secureRandomBytes(byteCount).toHex());
}

QString newTemporaryId() { return QStringLiteral("tmp_") + secureRandomHex(8); }

} // namespace zidurez
