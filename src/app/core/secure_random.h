#pragma once

#include <QByteArray>
#include <QString>

namespace zidurez {

// Bytes from the operating system's cryptographic generator (the kernel's, or the crypto library's
// where the kernel cannot give them), for ids, nonces and keys. Throws StateError when the generator
// fails; never falls back to a weaker source.
QByteArray secureRandomBytes(qsizetype count);

// `byteCount` secure random bytes written as 2 x byteCount lower-case hexadecimal digits.
QString secureRandomHex(qsizetype byteCount);

// The id of an object created here and not yet confirmed by the server: "tmp_" followed by 16
// lower-case hexadecimal digits from 8 secure random bytes.
QString newTemporaryId();

} // namespace zidurez
