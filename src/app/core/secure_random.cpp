#include "app/core/secure_random.h"

#include "app/core/errors.h"

#include <openssl/rand.h>

#include <climits>

namespace zidurez {

QByteArray secureRandomBytes(qsizetype count) {
    if (count < 0 || count > INT_MAX)
        throw ArgumentError(QStringLiteral("Invalid random byte count"));
    QByteArray bytes(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), int(count)) != 1)
        throw StateError(QStringLiteral("The secure random generator failed"));
    return bytes;
}

QString secureRandomHex(qsizetype byteCount) {
    return QString::fromLatin1(secureRandomBytes(byteCount).toHex());
}

QString newTemporaryId() { return QStringLiteral("tmp_") + secureRandomHex(8); }

} // namespace zidurez
