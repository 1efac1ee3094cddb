#pragma once

#include <QString>

namespace zidurez {

// A fresh nonce for one Sign in with Apple attempt: 32 secure random bytes in unpadded base64url
// (43 characters from A-Z, a-z, 0-9, "-" and "_"). Never stored.
QString newAppleNonce();

// What Apple is given in place of the nonce: the SHA-256 of its UTF-8 bytes as 64 lower-case
// hexadecimal digits. The server receives the nonce itself and checks it against the token.
QString appleNonceHash(const QString &nonce);

} // namespace zidurez
