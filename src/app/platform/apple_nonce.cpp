/*
 * Makes a random nonce and hashes it; the hash covers the nonce's text, not the 32 bytes behind
 * it, so the text must be passed on unchanged.
 */
#include "app/platform/apple_nonce.h"

#include "app/core/secure_random.h"

#include <QCryptographicHash>

namespace zidurez {

QString newAppleNonce() {
    return QString::fromLatin1(secureRandomBytes(32).toBase64(QByteArray::Base64UrlEncoding |
                                                              QByteArray::OmitTrailingEquals));
}

QString appleNonceHash(const QString &nonce) {
    return QString::fromLatin1(
        QCryptographicHash::hash(nonce.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace zidurez
