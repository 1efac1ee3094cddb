#include "app/data/encrypted_workspace_store.h"

#include "app/core/atomic_file.h"
#include "app/core/secret_bytes.h"
#include "app/core/secure_random.h"
#include "app/core/serial_chain.h"
#include "app/platform/secure_secret_store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <qcoro/qcorofuture.h>

#include <cerrno>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace zidurez {

namespace {

constexpr int kStoreKeyBytes = 32;
constexpr int kStoreNonceBytes = 12;
constexpr int kStoreTagBytes = 16;
const char *const kSnapshotSlot = "snapshot";

QString invalidScopeText() { return QStringLiteral("Ámbito de almacenamiento inválido"); }
QString missingKeyText() { return QStringLiteral("No se encuentra la clave del almacenamiento local"); }

[[noreturn]] void fileError(const QString &what, const QString &path, int err) {
    throw IoError(QStringLiteral("%1 %2: %3")
                         .arg(what, QFileInfo(path).fileName(), QString::fromLocal8Bit(std::strerror(err))));
}

struct CipherContext {
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
    CipherContext() {
        if (!ctx) throw std::bad_alloc();
    }
};

// ---- base64 ----------------------------------------------------------------------------------------

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two output characters per 12 input bits: halves the table lookups of the usual encoder.
struct Base64PairTable {
    char pairs[4096][2];
    constexpr Base64PairTable() : pairs() {
        for (int i = 0; i < 4096; ++i) {
            pairs[i][0] = kBase64Alphabet[i >> 6];
            pairs[i][1] = kBase64Alphabet[i & 63];
        }
    }
};
constexpr Base64PairTable kBase64Pairs;

// 0..63 for an alphabet character, 0xff for anything else.
struct Base64DecodeTable {
    unsigned char value[256];
    constexpr Base64DecodeTable() : value() {
        for (unsigned char &v : value) v = 0xff;
        for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<unsigned char>(i);
    }
};
constexpr Base64DecodeTable kBase64Decode;

// For each of the four places in a group, what a character adds to the three output bytes, laid
// out as they sit in memory (first byte lowest), so a group decodes with four lookups and one
// store. A character outside the alphabet sets bit 24, which no valid group has.
struct Base64GroupTables {
    quint32 place[4][256];
    constexpr Base64GroupTables() : place() {
        for (int c = 0; c < 256; ++c) {
            const unsigned v = Base64DecodeTable().value[c];
            if (v == 0xff) {
                for (auto &table : place) table[c] = 0x01000000u;
                continue;
            }
            place[0][c] = v << 2;
            place[1][c] = (v >> 4) | (v & 0x0f) << 12;
            place[2][c] = (v >> 2) << 8 | (v & 0x03) << 22;
            place[3][c] = v << 16;
        }
    }
};
constexpr Base64GroupTables kBase64Groups;

constexpr qsizetype base64Length(qsizetype bytes) { return (bytes + 2) / 3 * 4; }

// Slot files are most of what the store reads and writes, and their base64 costs more than their
// encryption: processors with AVX2 encode and decode 24 bytes at a time. The rest of a text (and
// every text elsewhere) goes through the tables below.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZID_STORE_BASE64_AVX2 1

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Encodes whole blocks of 24 bytes while 28 can be read (each block loads 16 bytes from its start
// and from its middle); returns the bytes taken, a multiple of 24, having written 4/3 as many
// characters.
__attribute__((target("avx2"))) qsizetype encodeBase64Blocks(const unsigned char *in, qsizetype size, char *out) {
    // Per 128-bit lane: three input bytes a, b, c spread to the little-endian word [b, a, c, b].
    const __m256i spread = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,
                                            1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    // Index to character: 0..25 'A', 26..51 'a', 52..61 '0', 62 '+', 63 '/', as offsets.
    const __m256i offsets = _mm256_setr_epi8(65, 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0,
                                             65, 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0);
    qsizetype done = 0;
    for (; size - done >= 28; done += 24, out += 32) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + done));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + done + 12));
        const __m256i words = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), spread);
        // The four six-bit indices of each word, one per byte, first in the lowest.
        const __m256i first = _mm256_mulhi_epu16(_mm256_and_si256(words, _mm256_set1_epi32(0x0fc0fc00)),
                                                 _mm256_set1_epi32(0x04000040));
        const __m256i second = _mm256_mullo_epi16(_mm256_and_si256(words, _mm256_set1_epi32(0x003f03f0)),
                                                  _mm256_set1_epi32(0x01000010));
        const __m256i indices = _mm256_or_si256(first, second);
        __m256i lookup = _mm256_subs_epu8(indices, _mm256_set1_epi8(51));
        lookup = _mm256_sub_epi8(lookup, _mm256_cmpgt_epi8(indices, _mm256_set1_epi8(25)));
        const __m256i chars = _mm256_add_epi8(indices, _mm256_shuffle_epi8(offsets, lookup));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), chars);
    }
    return done;
}

// All ones in the bytes of `c` from `low` to `high`.
__attribute__((target("avx2"))) inline __m256i within(__m256i c, char low, char high) {
    return _mm256_and_si256(_mm256_cmpgt_epi8(c, _mm256_set1_epi8(char(low - 1))),
                            _mm256_cmpgt_epi8(_mm256_set1_epi8(char(high + 1)), c));
}

// Decodes whole blocks of 32 characters; returns the characters taken (a multiple of 32, each block
// giving 24 bytes), or -1 on a character outside the alphabet.
__attribute__((target("avx2"))) qsizetype decodeBase64Blocks(const unsigned char *in, qsizetype size, unsigned char *out) {
    qsizetype done = 0;
    for (; size - done >= 32; done += 32, out += 24) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + done));
        // Bytes from 128 up compare as negative and fall in no range.
        const __m256i upper = within(c, 'A', 'Z');
        const __m256i lower = within(c, 'a', 'z');
        const __m256i digit = within(c, '0', '9');
        const __m256i plus = _mm256_cmpeq_epi8(c, _mm256_set1_epi8('+'));
        const __m256i slash = _mm256_cmpeq_epi8(c, _mm256_set1_epi8('/'));
        const __m256i valid = _mm256_or_si256(_mm256_or_si256(upper, lower), _mm256_or_si256(digit, _mm256_or_si256(plus, slash)));
        if (_mm256_movemask_epi8(valid) != -1) return -1;
        __m256i offset = _mm256_and_si256(upper, _mm256_set1_epi8(-65));
        offset = _mm256_or_si256(offset, _mm256_and_si256(lower, _mm256_set1_epi8(-71)));
        offset = _mm256_or_si256(offset, _mm256_and_si256(digit, _mm256_set1_epi8(4)));
        offset = _mm256_or_si256(offset, _mm256_and_si256(plus, _mm256_set1_epi8(19)));
        offset = _mm256_or_si256(offset, _mm256_and_si256(slash, _mm256_set1_epi8(16)));
        const __m256i values = _mm256_add_epi8(c, offset);
        // Four six-bit values to one 24-bit value per word, then its bytes first to last.
        const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
        const __m256i words = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
        const __m256i bytes = _mm256_shuffle_epi8(words, _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
                                                                          2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
        const __m256i packed = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm256_castsi256_si128(packed));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 16), _mm256_extracti128_si256(packed, 1));
    }
    return done;
}
#endif

// Writes base64Length(size) characters, padded with "=".
void storeEncodeBase64(const unsigned char *in, qsizetype size, char *out) {
    qsizetype i = 0;
#ifdef ZID_STORE_BASE64_AVX2
    if (hasAvx2()) {
        i = encodeBase64Blocks(in, size, out);
        out += i / 3 * 4;
    }
#endif
    for (; i + 3 <= size; i += 3) {
        const unsigned v = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
        std::memcpy(out, kBase64Pairs.pairs[v >> 12], 2);
        std::memcpy(out + 2, kBase64Pairs.pairs[v & 0xfff], 2);
        out += 4;
    }
    if (const qsizetype left = size - i; left > 0) {
        const unsigned v = unsigned(in[i]) << 16 | (left == 2 ? unsigned(in[i + 1]) << 8 : 0u);
        out[0] = kBase64Alphabet[v >> 18];
        out[1] = kBase64Alphabet[(v >> 12) & 63];
        out[2] = left == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
        out[3] = '=';
    }
}

// The decoded size of strict base64 text (length a multiple of 4, at most two "=" at the end), or
// -1 when its shape is wrong. The characters themselves are checked while decoding.
qsizetype base64DecodedLength(QByteArrayView text) {
    const qsizetype n = text.size();
    if (n % 4 != 0) return -1;
    if (n == 0) return 0;
    const int padding = text[n - 1] == '=' ? (text[n - 2] == '=' ? 2 : 1) : 0;
    return n / 4 * 3 - padding;
}

// Decodes strict base64 (checked by base64DecodedLength) into `out`; false on a character outside
// the alphabet, a misplaced "=" or unused bits that are not zero (only one text per byte string).
// `last` is false for a piece of a longer text, which cannot end in padding.
bool storeDecodeBase64(QByteArrayView text, unsigned char *out, bool last = true) {
    const auto *in = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype n = text.size();
    if (n == 0) return true;
    const qsizetype full = n - 4; // the last group may carry padding
    quint32 invalid = 0;
    qsizetype i = 0;
#ifdef ZID_STORE_BASE64_AVX2
    if (hasAvx2()) {
        i = decodeBase64Blocks(in, full, out);
        if (i < 0) return false;
        out += i / 4 * 3;
    }
#endif
    for (; i < full; i += 4) {
        const quint32 bytes = kBase64Groups.place[0][in[i]] | kBase64Groups.place[1][in[i + 1]]
                              | kBase64Groups.place[2][in[i + 2]] | kBase64Groups.place[3][in[i + 3]];
        invalid |= bytes;
        // Four bytes stored, three kept: the fourth is overwritten by the next group, and the last
        // group below is written byte by byte.
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            std::memcpy(out, &bytes, 4);
        } else {
            out[0] = static_cast<unsigned char>(bytes);
            out[1] = static_cast<unsigned char>(bytes >> 8);
            out[2] = static_cast<unsigned char>(bytes >> 16);
        }
        out += 3;
    }
    if (invalid & 0x01000000u) return false;
    const unsigned char *group = in + full;
    const int padding = !last ? 0 : group[3] == '=' ? (group[2] == '=' ? 2 : 1) : 0;
    const unsigned a = kBase64Decode.value[group[0]], b = kBase64Decode.value[group[1]];
    const unsigned c = padding == 2 ? 0 : kBase64Decode.value[group[2]];
    const unsigned d = padding >= 1 ? 0 : kBase64Decode.value[group[3]];
    if ((a | b | c | d) & 0x80) return false;
    const unsigned v = a << 18 | b << 12 | c << 6 | d;
    if ((padding == 2 && (v & 0xffff) != 0) || (padding == 1 && (v & 0xff) != 0)) return false;
    out[0] = static_cast<unsigned char>(v >> 16);
    if (padding < 2) out[1] = static_cast<unsigned char>(v >> 8);
    if (padding < 1) out[2] = static_cast<unsigned char>(v);
    return true;
}

// ---- the slot file's envelope ------------------------------------------------------------------------
//
// A slot file is the compact JSON text {"version":1,"nonce":…,"mac":…,"ciphertext":…}. Files are
// written in exactly that form and read by a dedicated scanner; any other valid JSON text (other
// spacing, key order, escapes, unknown keys) goes through the general JSON reader with the same
// checks, so a hand-edited file reads as it always did. A key given twice is refused either way:
// which of the two a reader would take is not something to leave to chance.

// The envelope's fields as found; an absent field or one of the wrong type is empty.
struct Envelope {
    bool versionOne = false;
    std::optional<QByteArrayView> nonce;
    std::optional<QByteArrayView> mac;
    std::optional<QByteArrayView> ciphertext;
};

FormatError invalidFile(const char *what) {
    return FormatError(QStringLiteral("Archivo local inválido: %1").arg(QLatin1String(what)));
}

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The scanner for the form the store writes. Empty when the text takes any other form (then the
// general reader decides); throws for a repeated key.
std::optional<Envelope> scanEnvelope(QByteArrayView text) {
    const char *p = text.data();
    const char *const end = p + text.size();
    auto skipSpace = [&] {
        while (p < end && isJsonSpace(*p)) ++p;
    };
    skipSpace();
    if (p == end || *p != '{') return std::nullopt;
    ++p;
    Envelope out;
    bool seenVersion = false;
    for (bool first = true;; first = false) {
        skipSpace();
        if (first && p < end && *p == '}') break;
        if (p == end || *p != '"') return std::nullopt;
        const char *keyStart = ++p;
        while (p < end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20) ++p;
        if (p == end || *p != '"') return std::nullopt;
        const QByteArrayView key(keyStart, p - keyStart);
        ++p;
        skipSpace();
        if (p == end || *p != ':') return std::nullopt;
        ++p;
        skipSpace();
        if (key == "version") {
            if (seenVersion) throw invalidFile("clave repetida");
            seenVersion = true;
            // Only the literal 1; any other number (1.0, 1e0, 10) is the general reader's to judge.
            if (p == end || *p != '1') return std::nullopt;
            ++p;
            if (p < end && !isJsonSpace(*p) && *p != ',' && *p != '}') return std::nullopt;
            out.versionOne = true;
        } else {
            std::optional<QByteArrayView> *field = key == "nonce"        ? &out.nonce
                                                   : key == "mac"        ? &out.mac
                                                   : key == "ciphertext" ? &out.ciphertext
                                                                         : nullptr;
            if (!field) return std::nullopt;
            if (field->has_value()) throw invalidFile("clave repetida");
            if (p == end || *p != '"') return std::nullopt;
            const char *valueStart = ++p;
            // The characters themselves are checked by the strict decoder; only an escape needs
            // the general reader.
            const auto *close = static_cast<const char *>(std::memchr(p, '"', size_t(end - p)));
            if (!close || std::memchr(p, '\\', size_t(close - p))) return std::nullopt;
            p = close;
            *field = QByteArrayView(valueStart, p - valueStart);
            ++p;
        }
        skipSpace();
        if (p == end) return std::nullopt;
        if (*p == '}') break;
        if (*p != ',') return std::nullopt;
        ++p;
    }
    ++p;
    skipSpace();
    if (p != end) return std::nullopt;
    return out;
}

// Finds keys that occur twice in the top-level object; reads nothing else.
class DuplicateKeyScan : public nlohmann::json_sax<Json> {
public:
    bool repeated = false;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t &) override { return true; }
    bool string(string_t &) override { return true; }
    bool binary(binary_t &) override { return true; }
    bool start_object(std::size_t) override {
        ++m_depth;
        return true;
    }
    bool key(string_t &name) override {
        if (m_depth == 1 && !m_keys.insert(name).second) repeated = true;
        return !repeated;
    }
    bool end_object() override {
        --m_depth;
        return true;
    }
    bool start_array(std::size_t) override {
        ++m_depth;
        return true;
    }
    bool end_array() override {
        --m_depth;
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override { return false; }

private:
    int m_depth = 0;
    std::set<std::string> m_keys;
};

// The general path, for a slot file in any other JSON form. `file` must outlive the result.
Envelope readEnvelope(const Json &file) {
    Envelope out;
    const auto version = file.find("version");
    out.versionOne = version != file.end() && version->is_number_integer() && version->get<qint64>() == 1;
    auto text = [&](const char *key) -> std::optional<QByteArrayView> {
        const auto it = file.find(key);
        if (it == file.end() || !it->is_string()) return std::nullopt;
        const std::string &value = it->get_ref<const std::string &>();
        return QByteArrayView(value.data(), qsizetype(value.size()));
    };
    out.nonce = text("nonce");
    out.mac = text("mac");
    out.ciphertext = text("ciphertext");
    return out;
}

// A short base64 field (nonce, mac) decoded into `size` bytes; a field of another length cannot
// have been sealed here.
QByteArray decodeShortField(const std::optional<QByteArrayView> &field, const char *key, qsizetype size) {
    if (!field) throw invalidFile(key);
    const qsizetype length = base64DecodedLength(*field);
    if (length < 0) throw invalidFile(key);
    QByteArray out(length, Qt::Uninitialized);
    if (!storeDecodeBase64(*field, reinterpret_cast<unsigned char *>(out.data()))) throw invalidFile(key);
    if (length != size) throw CipherAuthenticationError();
    return out;
}

// Ciphertext is handled in pieces of this many bytes (a multiple of 3, so each piece is whole
// base64 groups): nothing the size of the slot is held twice.
constexpr qsizetype kPieceBytes = 48 * 1024;

// The result of a background step, carried back to the caller's thread.
template <typename T>
struct WorkerResult {
    std::optional<T> value;
    std::exception_ptr error;
};

// Runs one slot write's sealing and file replacement. The key is shared with the worker, never
// copied into an ordinary buffer; the last holder wipes it.
WorkerResult<bool> writeOnWorker(std::function<void()> work) {
    WorkerResult<bool> out;
    try {
        work();
        out.value = true;
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}

// Reads and opens a slot file; the key is shared with the worker as above. The document travels
// behind a pointer: a future hands its result out by copy, and a snapshot's copy costs about as
// much as decoding it.
WorkerResult<std::shared_ptr<Json>> readAndOpenOnWorker(QString path, std::shared_ptr<SecretBytes> key, QString aad) {
    WorkerResult<std::shared_ptr<Json>> out;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) fileError(QStringLiteral("No se pudo leer"), path, errno);
        out.value = std::make_shared<Json>(EncryptedWorkspaceStore::openSealed(file.readAll(), key->view(), aad));
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}

} // namespace

// One chain per store: each operation starts after the previous one finished, however it ended.
class EncryptedWorkspaceStore::Chain : public SerialChain {};

EncryptedWorkspaceStore::EncryptedWorkspaceStore(QString folder, std::shared_ptr<SecureSecretStore> secureStore)
    : m_folder(std::move(folder)), m_secureStore(std::move(secureStore)), m_chain(std::make_unique<Chain>()) {}

EncryptedWorkspaceStore::~EncryptedWorkspaceStore() = default;

QString EncryptedWorkspaceStore::keyEntryName(const QString &digest) {
    return QStringLiteral("zidurez-workspace-") + digest;
}

bool EncryptedWorkspaceStore::isValidSlotName(const QString &slot) {
    // Anchored with \A…\z: a plain $ would also accept a name ending in a line break.
    static const QRegularExpression rx(QRegularExpression::anchoredPattern(QStringLiteral("[a-z][a-z0-9_-]{0,31}")));
    return rx.match(slot).hasMatch();
}

QString EncryptedWorkspaceStore::digestText(const QString &text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString EncryptedWorkspaceStore::scopeDigest(const WorkspaceScope &scope) {
    if (!scope.isValid()) throw ArgumentError(invalidScopeText());
    return digestText(scope.originText() + QChar(u'\0') + scope.userId);
}

EncryptedWorkspaceStore::Location EncryptedWorkspaceStore::_location(const WorkspaceScope &scope,
                                                                     const QString &slot) const {
    if (!isValidSlotName(slot) || !scope.isValid()) throw ArgumentError(invalidScopeText());
    const QString digest = scopeDigest(scope);
    return {digest, m_folder + QLatin1Char('/') + digest + QLatin1Char('-') + slot + QStringLiteral(".json")};
}

QByteArray EncryptedWorkspaceStore::sealBytes(QByteArrayView plaintext, QByteArrayView key, const QString &aad) {
    if (key.size() != kStoreKeyBytes) throw StateError(QStringLiteral("Clave local inválida"));
    static constexpr char kHead[] = "{\"version\":1,\"nonce\":\"";
    static constexpr char kMacKey[] = "\",\"mac\":\"";
    static constexpr char kCipherKey[] = "\",\"ciphertext\":\"";
    static constexpr char kTail[] = "\"}";
    const qsizetype nonceAt = sizeof kHead - 1;
    const qsizetype macAt = nonceAt + base64Length(kStoreNonceBytes) + qsizetype(sizeof kMacKey - 1);
    const qsizetype cipherAt = macAt + base64Length(kStoreTagBytes) + qsizetype(sizeof kCipherKey - 1);
    const qsizetype tailAt = cipherAt + base64Length(plaintext.size());
    QByteArray file(tailAt + qsizetype(sizeof kTail - 1), Qt::Uninitialized);
    char *out = file.data();
    std::memcpy(out, kHead, sizeof kHead - 1);
    std::memcpy(out + macAt - (sizeof kMacKey - 1), kMacKey, sizeof kMacKey - 1);
    std::memcpy(out + cipherAt - (sizeof kCipherKey - 1), kCipherKey, sizeof kCipherKey - 1);
    std::memcpy(out + tailAt, kTail, sizeof kTail - 1);

    const QByteArray nonce = secureRandomBytes(kStoreNonceBytes);
    storeEncodeBase64(reinterpret_cast<const unsigned char *>(nonce.constData()), kStoreNonceBytes, out + nonceAt);
    const QByteArray ad = aad.toUtf8();
    CipherContext c;
    int len = 0;
    bool ok = EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
              && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kStoreNonceBytes, nullptr) == 1
              && EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                                    reinterpret_cast<const unsigned char *>(nonce.constData())) == 1
              && EVP_EncryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(ad.constData()),
                                   static_cast<int>(ad.size())) == 1;
    // Each piece is encrypted into a small buffer and encoded straight into the file text. GCM
    // gives out exactly the bytes it is given, so each piece lands whole.
    std::vector<unsigned char> piece(size_t(std::min(kPieceBytes, std::max<qsizetype>(plaintext.size(), 1))));
    const auto *plain = reinterpret_cast<const unsigned char *>(plaintext.data());
    char *cipherOut = out + cipherAt;
    for (qsizetype done = 0; ok && done < plaintext.size();) {
        const qsizetype size = std::min(kPieceBytes, plaintext.size() - done);
        ok = EVP_EncryptUpdate(c.ctx, piece.data(), &len, plain + done, static_cast<int>(size)) == 1 && len == size;
        if (!ok) break;
        storeEncodeBase64(piece.data(), size, cipherOut);
        cipherOut += base64Length(size);
        done += size;
    }
    unsigned char tag[kStoreTagBytes];
    ok = ok && EVP_EncryptFinal_ex(c.ctx, piece.data(), &len) == 1 && len == 0
         && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kStoreTagBytes, tag) == 1;
    if (!ok) throw StateError(QStringLiteral("No se pudo cifrar el almacenamiento local"));
    storeEncodeBase64(tag, kStoreTagBytes, out + macAt);
    return file;
}

QByteArray EncryptedWorkspaceStore::sealSnapshot(const Json &object, QByteArrayView key, const QString &aad) {
    const std::string plain = jsonText(object);
    return sealBytes(QByteArrayView(plain.data(), qsizetype(plain.size())), key, aad);
}

SecretBytes EncryptedWorkspaceStore::openBytes(QByteArrayView sealedText, QByteArrayView key, const QString &aad) {
    if (key.size() != kStoreKeyBytes) throw StateError(QStringLiteral("Clave local inválida"));
    std::optional<Envelope> scanned = scanEnvelope(sealedText);
    Json general; // holds the fields' text when the general reader had to decide
    if (!scanned) {
        general = parseJson(QByteArray::fromRawData(sealedText.data(), sealedText.size()));
        if (!general.is_object()) throw FormatError(QStringLiteral("Archivo local inválido"));
        DuplicateKeyScan duplicates;
        Json::sax_parse(sealedText.begin(), sealedText.end(), &duplicates);
        if (duplicates.repeated) throw invalidFile("clave repetida");
        scanned = readEnvelope(general);
    }
    const Envelope &file = *scanned;
    if (!file.versionOne) throw FormatError(QStringLiteral("Versión local desconocida"));
    if (!file.ciphertext) throw invalidFile("ciphertext");
    const qsizetype plainSize = base64DecodedLength(*file.ciphertext);
    if (plainSize < 0) throw invalidFile("ciphertext");
    const QByteArray nonce = decodeShortField(file.nonce, "nonce", kStoreNonceBytes);
    QByteArray tag = decodeShortField(file.mac, "mac", kStoreTagBytes);

    const QByteArray ad = aad.toUtf8();
    SecretBytes plain(plainSize);
    CipherContext c;
    int len = 0;
    bool ok = EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
              && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kStoreNonceBytes, nullptr) == 1
              && EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                                    reinterpret_cast<const unsigned char *>(nonce.constData())) == 1
              && EVP_DecryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(ad.constData()),
                                   static_cast<int>(ad.size())) == 1;
    // The ciphertext is decoded a piece at a time and decrypted straight into the plaintext.
    std::vector<unsigned char> piece(size_t(std::min(kPieceBytes, std::max<qsizetype>(plainSize, 1))));
    const QByteArrayView cipherText = *file.ciphertext;
    const qsizetype pieceChars = base64Length(kPieceBytes);
    qsizetype written = 0;
    for (qsizetype at = 0, decoded = 0; ok && at < cipherText.size(); at += pieceChars) {
        const QByteArrayView chars = cipherText.sliced(at, std::min(pieceChars, cipherText.size() - at));
        const bool last = at + chars.size() == cipherText.size();
        const qsizetype size = last ? plainSize - decoded : kPieceBytes;
        if (!storeDecodeBase64(chars, piece.data(), last)) throw invalidFile("ciphertext");
        decoded += size;
        ok = EVP_DecryptUpdate(c.ctx, plain.data() + written, &len, piece.data(), static_cast<int>(size)) == 1;
        written += len;
    }
    ok = ok && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kStoreTagBytes, tag.data()) == 1;
    ok = ok && EVP_DecryptFinal_ex(c.ctx, plain.data() + written, &len) == 1;
    if (!ok || written + len != plainSize) throw CipherAuthenticationError();
    return plain;
}

Json EncryptedWorkspaceStore::openSealed(const QByteArray &sealedText, QByteArrayView key, const QString &aad) {
    const SecretBytes plain = openBytes(sealedText, key, aad);
    Json object;
    try {
        object = parseJson(QByteArray::fromRawData(reinterpret_cast<const char *>(plain.data()), plain.size()));
    } catch (const FormatError &) {
        throw FormatError(QStringLiteral("Contenido local inválido"));
    }
    if (!object.is_object()) throw FormatError(QStringLiteral("Contenido local inválido"));
    return object;
}

QCoro::Task<std::shared_ptr<SecretBytes>> EncryptedWorkspaceStore::_key(QString digest, bool create) {
    const QString name = keyEntryName(digest);
    auto reading = m_secureStore->read(name);
    std::optional<QString> stored = co_await std::move(reading);
    if (!stored && create) {
        auto fresh = std::make_shared<SecretBytes>(SecretBytes::random(kStoreKeyBytes));
        QByteArray encoded = fresh->toByteArrayCopy().toBase64();
        QString text = QString::fromLatin1(encoded);
        OPENSSL_cleanse(encoded.data(), static_cast<size_t>(encoded.size()));
        auto writing = m_secureStore->write(name, std::move(text));
        co_await std::move(writing);
        co_return fresh;
    }
    if (!stored) co_return std::shared_ptr<SecretBytes>();
    QByteArray encoded = stored->toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    OPENSSL_cleanse(encoded.data(), static_cast<size_t>(encoded.size()));
    if (!decoded) throw StateError(QStringLiteral("Clave local inválida"));
    auto key = std::make_shared<SecretBytes>(SecretBytes::takeFrom(*decoded));
    if (key->size() != kStoreKeyBytes) throw StateError(QStringLiteral("Clave local inválida"));
    co_return key;
}

bool EncryptedWorkspaceStore::hasScopeFiles(const QString &digest) const {
    const QString prefix = digest + QLatin1Char('-');
    const QFileInfoList entries =
        QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &info : entries) {
        const QString name = info.fileName();
        if (name.startsWith(prefix) && name.endsWith(QLatin1String(".json"))) return true;
    }
    return false;
}

bool EncryptedWorkspaceStore::replaceMayProceed(const QString &) { return true; }

QRegularExpression EncryptedWorkspaceStore::temporaryNamePattern(const QString &digest) {
    return QRegularExpression(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(digest) + QStringLiteral("-[a-z][a-z0-9_-]{0,31}\\.json\\.[0-9a-f]{24}\\.tmp")));
}

void EncryptedWorkspaceStore::removeStaleTemporaries(const QString &digest) {
    if (m_openedScopes.contains(digest)) return;
    m_openedScopes.insert(digest);
    // A crash between writing a temporary file and its rename leaves it behind. Only this store's
    // own names for this scope are touched; a slot file itself never matches.
    const QRegularExpression pattern = temporaryNamePattern(digest);
    const QFileInfoList entries = QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &info : entries) {
        if (pattern.match(info.fileName()).hasMatch()) QFile::remove(info.absoluteFilePath());
    }
}

// Not coroutines themselves: the step owns copies of the arguments and a hold on the store.
QCoro::Task<void> EncryptedWorkspaceStore::writeAtomic(WorkspaceScope scope, QString slot, Json object) {
    // The step runs once: it takes the object over instead of copying it.
    auto held = std::make_shared<Json>(std::move(object));
    return m_chain->run([this, keep = weak_from_this().lock(), scope, slot, held]() {
        return writeStep(scope, slot, std::move(*held));
    });
}

QCoro::Task<void> EncryptedWorkspaceStore::writeAtomicText(WorkspaceScope scope, QString slot, QByteArray jsonText) {
    return m_chain->run([this, keep = weak_from_this().lock(), scope, slot, jsonText]() {
        return writeTextStep(scope, slot, jsonText);
    });
}

QCoro::Task<void> EncryptedWorkspaceStore::writeAtomicFrom(WorkspaceScope scope, QString slot,
                                                          std::function<QByteArray()> makeText) {
    return m_chain->run([this, keep = weak_from_this().lock(), scope, slot, makeText = std::move(makeText)]() {
        return writeSealed(scope, slot, [makeText](QByteArrayView key, const QString &aad) {
            return sealBytes(makeText(), key, aad);
        });
    });
}

QCoro::Task<void> EncryptedWorkspaceStore::writeAtomicChecked(WorkspaceScope scope, QString slot, QByteArray jsonText,
                                                              ReadBackCheck check) {
    return m_chain->run([this, keep = weak_from_this().lock(), scope, slot, jsonText, check]() {
        return writeSealed(scope, slot, [text = jsonText](QByteArrayView key, const QString &aad) {
            return sealBytes(text, key, aad);
        }, check);
    });
}

QCoro::Task<std::optional<QString>> EncryptedWorkspaceStore::setAside(WorkspaceScope scope, QString slot) {
    return m_chain->run([this, keep = weak_from_this().lock(), scope, slot]() { return setAsideStep(scope, slot); });
}

QCoro::Task<std::optional<Json>> EncryptedWorkspaceStore::read(WorkspaceScope scope, QString slot) {
    return m_chain->run([this, keep = weak_from_this().lock(), scope, slot]() { return readStep(scope, slot); });
}

QCoro::Task<void> EncryptedWorkspaceStore::purge(WorkspaceScope scope) {
    return m_chain->run([this, keep = weak_from_this().lock(), scope]() { return purgeStep(scope); });
}

QCoro::Task<std::shared_ptr<SecretBytes>> EncryptedWorkspaceStore::writeKey(QString digest) {
    if (!QDir().mkpath(m_folder)) fileError(QStringLiteral("No se pudo crear"), m_folder, errno);
    removeStaleTemporaries(digest);
    auto reading = _key(digest, false);
    std::shared_ptr<SecretBytes> key = co_await std::move(reading);
    if (!key) {
        // A scope that already has files but lost its key must never get a new one: the old files
        // would become unreadable without anyone noticing.
        if (hasScopeFiles(digest)) throw StateError(missingKeyText());
        auto making = _key(digest, true);
        key = co_await std::move(making);
        if (!key) throw StateError(missingKeyText());
    }
    co_return key;
}

void EncryptedWorkspaceStore::replaceSlotFile(const QString &path, const QByteArray &sealed) {
    AtomicWriteOptions options;
    options.temporaryName = [](const QString &target) {
        return target + QLatin1Char('.') + secureRandomHex(12) + QStringLiteral(".tmp");
    };
    options.interruptAt = [this](AtomicWriteStage, const QString &temporaryPath) {
        return replaceMayProceed(temporaryPath);
    };
    replaceFileAtomically(path, sealed, options);
}

QCoro::Task<void> EncryptedWorkspaceStore::writeStep(WorkspaceScope scope, QString slot, Json object) {
    return writeSealed(std::move(scope), std::move(slot), [object = std::move(object)](QByteArrayView key, const QString &aad) {
        return sealSnapshot(object, key, aad);
    });
}

QCoro::Task<void> EncryptedWorkspaceStore::writeTextStep(WorkspaceScope scope, QString slot, QByteArray jsonText) {
    return writeSealed(std::move(scope), std::move(slot), [text = std::move(jsonText)](QByteArrayView key, const QString &aad) {
        return sealBytes(text, key, aad);
    });
}

// Sealing and the file replacement (with its fsyncs) run on a worker, so the caller's thread
// goes on meanwhile; a queue gathers the changes that arrive during the write into its next one.
QCoro::Task<void> EncryptedWorkspaceStore::writeSealed(WorkspaceScope scope, QString slot, Sealer seal, ReadBackCheck check) {
    const Location loc = _location(scope, slot);
    auto keying = writeKey(loc.digest);
    std::shared_ptr<SecretBytes> key = co_await std::move(keying);
    const QString aad = loc.digest + QLatin1Char(':') + slot;
    std::function<void()> work = [this, seal = std::move(seal), check = std::move(check), key, aad, path = loc.path] {
        const QByteArray sealed = seal(key->view(), aad);
        if (check) {
            // What a later read gets from these bytes, not what was meant to go into them.
            const SecretBytes readBack = openBytes(sealed, key->view(), aad);
            check(readBack.view());
        }
        replaceSlotFile(path, sealed);
    };
    key.reset();
    QFuture<WorkerResult<bool>> running = QtConcurrent::run(&writeOnWorker, std::move(work));
    WorkerResult<bool> result = co_await std::move(running);
    if (result.error) std::rethrow_exception(result.error);
}

QCoro::Task<void> EncryptedWorkspaceStore::readInto(std::shared_ptr<std::optional<Json>> out, WorkspaceScope scope,
                                                    QString slot) {
    auto reading = readStep(std::move(scope), std::move(slot));
    *out = co_await std::move(reading);
}

QCoro::Task<std::optional<Json>> EncryptedWorkspaceStore::readStep(WorkspaceScope scope, QString slot) {
    const Location loc = _location(scope, slot);
    removeStaleTemporaries(loc.digest);
    if (!QFileInfo::exists(loc.path)) co_return std::nullopt;
    auto reading = _key(loc.digest, false);
    std::shared_ptr<SecretBytes> key = co_await std::move(reading);
    if (!key) throw StateError(missingKeyText());
    const QString aad = loc.digest + QLatin1Char(':') + slot;
    if (slot == QLatin1String(kSnapshotSlot)) {
        QFuture<WorkerResult<std::shared_ptr<Json>>> running = QtConcurrent::run(&readAndOpenOnWorker, loc.path, key, aad);
        WorkerResult<std::shared_ptr<Json>> result = co_await std::move(running);
        if (result.error) std::rethrow_exception(result.error);
        co_return std::move(**result.value);
    }
    QFile file(loc.path);
    if (!file.open(QIODevice::ReadOnly)) fileError(QStringLiteral("No se pudo leer"), loc.path, errno);
    co_return openSealed(file.readAll(), key->view(), aad);
}

QCoro::Task<std::optional<QString>> EncryptedWorkspaceStore::setAsideStep(WorkspaceScope scope, QString slot) {
    const Location loc = _location(scope, slot);
    if (!QFileInfo::exists(loc.path)) co_return std::nullopt;
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString name = QStringLiteral("set-aside-%1-%2-%3.json").arg(loc.digest, slot, stamp);
    for (int n = 2; QFileInfo::exists(m_folder + QLatin1Char('/') + name); ++n)
        name = QStringLiteral("set-aside-%1-%2-%3-%4.json").arg(loc.digest, slot, stamp).arg(n);
    const QString target = m_folder + QLatin1Char('/') + name;
    if (::rename(QFile::encodeName(loc.path).constData(), QFile::encodeName(target).constData()) != 0)
        fileError(QStringLiteral("No se pudo apartar"), loc.path, errno);
    // The rename is made durable like a replacement's: the folder is synced.
    const int folder = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    co_return name;
}

QCoro::Task<void> EncryptedWorkspaceStore::purgeStep(WorkspaceScope scope) {
    const Location loc = _location(scope, QString::fromLatin1(kSnapshotSlot));
    const QDir dir(m_folder);
    if (dir.exists()) {
        const QString prefix = loc.digest + QLatin1Char('-');
        const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
        for (const QFileInfo &info : entries) {
            if (!info.fileName().startsWith(prefix)) continue;
            if (!QFile::remove(info.absoluteFilePath())) {
                fileError(QStringLiteral("No se pudo borrar"), info.absoluteFilePath(), errno);
            }
        }
    }
    auto removing = m_secureStore->remove(keyEntryName(loc.digest));
    co_await std::move(removing);
}

} // namespace zidurez
