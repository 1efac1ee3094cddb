/*
 * Checks the binary message format from both sides: values must survive encoding and decoding
 * unchanged, and damaged bytes must raise a CodecError that tells where and why. Well-formed data
 * comes from the encoder itself, while broken or unusual messages are written by hand with hex,
 * appendCount and mapMessage. The map and nesting tests also bound the time and memory that
 * decoding may take. The last tests cover the envelopes that StandardMethodCodec builds from these
 * values for method calls and their results.
 */
#include "engine/method_codec.h"
#include "engine/standard_message_codec.h"

#include <QElapsedTimer>
#include <QTest>

#include <cmath>
#include <limits>

using namespace zengine;

// Lets QTest keep a Value in a data column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(zengine::Value)

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Writes a count seven bits at a time, lowest bits first, with the high bit set while more bytes
// follow. 300 becomes ac 02: 300 & 0x7F is 0x2c, marked with 0x80, and 2 remains. The loop tests
// at its end so that 0 still yields one byte.
void appendCount(QByteArray &out, quint32 count)
{
    do {
        quint8 byte = count & 0x7F;
        count >>= 7;
        out.append(char(count ? byte | 0x80 : byte));
    } while (count);
}

// A map message written entry by entry, so that it may repeat keys.
QByteArray mapMessage(const std::vector<std::pair<Value, Value>> &entries)
{
    QByteArray out(1, char(13));
    // The count is the number of pairs, not of single values; each pair follows as key, then
    // value.
    appendCount(out, quint32(entries.size()));
    for (const auto &[key, value] : entries) {
        StandardMessageCodec::encodeTo(out, key);
        StandardMessageCodec::encodeTo(out, value);
    }
    return out;
}

} // namespace

class TestStandardCodec : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<Value>("value");
        QTest::newRow("null") << Value();
        QTest::newRow("true") << Value(true);
        QTest::newRow("false") << Value(false);
        QTest::newRow("int32 min") << Value(std::numeric_limits<std::int32_t>::min());
        QTest::newRow("int32 max") << Value(std::numeric_limits<std::int32_t>::max());
        // Fits in 32 bits on purpose: it must come back as int64 and not be narrowed to int32.
        QTest::newRow("int64 small") << Value(std::int64_t{5});
        QTest::newRow("int64 max") << Value(std::numeric_limits<std::int64_t>::max());
        QTest::newRow("int64 min") << Value(std::numeric_limits<std::int64_t>::min());
        QTest::newRow("double whole") << Value(5.0);
        // -0.0 == 0.0 in C++, so a lost sign would show only in the comparison of the encoded
        // bytes.
        QTest::newRow("double negative zero") << Value(-0.0);
        QTest::newRow("double infinity") << Value(std::numeric_limits<double>::infinity());
        QTest::newRow("double tiny") << Value(std::numeric_limits<double>::denorm_min());
        QTest::newRow("empty string") << Value(QString());
        // The embedded zero character must not cut the string short, and the emoji needs a
        // surrogate pair in UTF-16 but four bytes in UTF-8.
        QTest::newRow("unicode string") << Value(QStringLiteral("ñandú 🦤 \u0000 end"));
        // Long enough that its length cannot be written in one or two bytes.
        QTest::newRow("long string") << Value(QString(70000, QLatin1Char('x')));
        QTest::newRow("bytes with zeros") << Value(hex("00ff0010"));
        QTest::newRow("empty bytes") << Value(QByteArray());
        QTest::newRow("empty list") << Value(ValueList{});
        QTest::newRow("mixed list") << Value(ValueList{Value(), Value(1), Value(1.0), Value("1"), Value(hex("01"))});
        QTest::newRow("empty map") << Value(ValueMap{});
        // Keys may be values of any kind, lists and maps included; 1 and 1.0 must stay two
        // separate entries.
        QTest::newRow("map with non-string keys")
            << Value(ValueMap{{Value(1), Value("int")},
                              {Value(1.0), Value("double")},
                              {Value(), Value("null key")},
                              {Value(true), Value(false)},
                              {Value(ValueList{Value(1), Value(2)}), Value("list key")},
                              {Value(ValueMap{{Value("k"), Value("v")}}), Value("map key")},
                              {Value(hex("beef")), Value("bytes key")}});
        QTest::newRow("nested") << Value(ValueMap{
            {Value("tasks"), Value(ValueList{Value(ValueMap{{Value("id"), Value("t1")},
                                                               {Value("due"), Value()},
                                                               {Value(7), Value(ValueMap{{Value(2.5), Value(ValueList{})}})}})})}});
    }

    void roundTrip()
    {
        QFETCH(Value, value);
        const QByteArray bytes = StandardMessageCodec::encode(value);
        const Value back = StandardMessageCodec::decode(bytes);
        QVERIFY2(back == value, qPrintable(back.debugText()));
        // Width and kind survive exactly, not merely by equality.
        QCOMPARE(back.type(), value.type());
        // Equal bytes also prove that map entries kept their order, which comparing the values
        // does not show.
        QCOMPARE(StandardMessageCodec::encode(back), bytes);
    }

    void keepsKindsApart()
    {
        // 5 and 5.0 are different values and different keys.
        QVERIFY(!(Value(5) == Value(5.0)));
        // Integer width does not matter for equality, although the type is kept when encoding.
        QVERIFY(Value(5) == Value(std::int64_t{5}));
        ValueMap map;
        map.insert(Value(5), Value("int"));
        map.insert(Value(5.0), Value("double"));
        // Equals the int32 key 5 and so overwrites its value: three inserts leave two entries.
        map.insert(Value(std::int64_t{5}), Value("replaced"));
        QCOMPARE(map.size(), std::size_t{2});
        const Value decoded = StandardMessageCodec::decode(StandardMessageCodec::encode(Value(map)));
        QCOMPARE(decoded.toMap().find(Value(5.0))->toString(), QStringLiteral("double"));
        QCOMPARE(decoded.toMap().find(Value(5))->toString(), QStringLiteral("replaced"));
        QVERIFY(decoded.toMap().find(Value(5))->isString());

        // A key mapped to null is present; a missing key is absent.
        ValueMap withNull{{Value("due"), Value()}};
        const ValueMap back = StandardMessageCodec::decode(StandardMessageCodec::encode(Value(withNull))).toMap();
        QVERIFY(back.contains(Value("due")));
        QVERIFY(back.find(QStringLiteral("due"))->isNull());
        QVERIFY(!back.contains(Value("other")));

        // An absent message is no bytes; null is a value of its own.
        QVERIFY(StandardMessageCodec::encodeMessage(std::nullopt).isEmpty());
        // No bytes at all decode to an empty optional, whereas an encoded null decodes to an
        // optional that holds a null value. Callers can thus tell "nothing sent" from "null sent".
        QVERIFY(!StandardMessageCodec::decodeMessage(QByteArray()).has_value());
        const auto null = StandardMessageCodec::decodeMessage(StandardMessageCodec::encodeMessage(Value()));
        QVERIFY(null.has_value() && null->isNull());

        // Map equality ignores order.
        QVERIFY(Value(ValueMap{{Value("a"), Value(1)}, {Value("b"), Value(2)}})
                == Value(ValueMap{{Value("b"), Value(2)}, {Value("a"), Value(1)}}));
    }

    // Each row pairs hand-written bytes with a fragment of the expected message, so that an input
    // rejected for a different reason still fails the test. The first byte is the type of the
    // outermost value.
    void rejectsMalformedInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown type") << hex("05") << QStringLiteral("unknown value type");
        // An int32 needs four bytes after its type, and only two follow.
        QTest::newRow("truncated int32") << hex("030102") << QStringLiteral("ends too early");
        QTest::newRow("truncated int64") << hex("0401020304") << QStringLiteral("ends too early");
        QTest::newRow("truncated double") << hex("06000000") << QStringLiteral("ends too early");
        // The string claims five bytes, and one is left.
        QTest::newRow("string longer than message") << hex("070561") << QStringLiteral("ends too early");
        // c3 opens a two-byte sequence, but 28 is not a continuation byte.
        QTest::newRow("invalid utf-8") << hex("0702c328") << QStringLiteral("not valid UTF-8");
        // ed a0 80 would decode to U+D800, half of a surrogate pair, which UTF-8 does not allow on
        // its own.
        QTest::newRow("lone surrogate in utf-8") << hex("0703eda080") << QStringLiteral("not valid UTF-8");
        // Five bytes in a row carry the continuation bit, more than a 32-bit count can need.
        QTest::newRow("length never ends") << hex("07ffffffffff01") << QStringLiteral("out of range");
        // Four bytes supply 28 bits and 7f adds seven more, giving a 35-bit number.
        QTest::newRow("length too large") << hex("08ffffffff7f") << QStringLiteral("out of range");
        // The count is 4294967295 with one byte left. An item takes at least one byte, so the
        // claim can be refused before storage is reserved for it.
        QTest::newRow("list count lies") << hex("0cffffffff0f00") << QStringLiteral("more items");
        // Three entries need at least six bytes, one for each key and value, but four are left.
        QTest::newRow("map count lies") << hex("0d0300000000") << QStringLiteral("more entries");
        // After the inner count two bytes remain, and one is owed to the second item of the outer
        // list. That leaves one byte for an inner list that claims two items.
        QTest::newRow("inner list takes what the outer list needs")
            << hex("0c020c020000") << QStringLiteral("more items");
        // The first key is null and its value is a list claiming four items. Five bytes remain,
        // but the second entry needs two of them, which leaves three.
        QTest::newRow("map value takes what later entries need")
            << hex("0d0200" "0c04000000" "0000") << QStringLiteral("more items");
        // The entry count is plausible for the bytes that remain, so the error comes only once the
        // int32 key has used them up and no value follows.
        QTest::newRow("map missing value") << hex("0d010301000000") << QStringLiteral("ends too early");
        QTest::newRow("trailing bytes") << hex("0000") << QStringLiteral("after the value");
        QTest::newRow("empty value") << QByteArray() << QStringLiteral("ends too early");
        QByteArray deep;
        // Each level is a list with an honest count of one, so nothing but the depth limit can
        // reject this input.
        for (int i = 0; i < StandardMessageCodec::MaxDepth + 2; ++i) {
            deep.append(char(12)).append(char(1));
        }
        deep.append(char(0));
        QTest::newRow("nested too deeply") << deep << QStringLiteral("nested too deeply");
    }

    void rejectsMalformedInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        try {
            StandardMessageCodec::decode(bytes);
            QFAIL("decoding should fail");
        } catch (const CodecError &error) {
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
            QVERIFY(error.message().startsWith(QStringLiteral("Malformed message at byte")));
        }
    }

    void mapKeysKeepTheirMeaning()
    {
        const Value ab(ValueMap{{Value("a"), Value(1)}, {Value("b"), Value(2)}});
        const Value ba(ValueMap{{Value("b"), Value(2)}, {Value("a"), Value(1)}});
        // Written with mapMessage because a ValueMap would merge the repeated keys before they
        // could be encoded.
        const QByteArray bytes = mapMessage({
            {Value(std::int32_t(1)), Value("int32")},
            {Value(1.0), Value("double")},
            {Value("1"), Value("text")},
            {ab, Value("map")},
            {Value(std::int64_t(1)), Value("int64 replaces int32")},
            {ba, Value("same map, other order")},
            {Value(-0.0), Value("minus zero")},
            {Value(0.0), Value("zero replaces it")},
        });
        const ValueMap map = StandardMessageCodec::decode(bytes).toMap();
        // Eight entries contain three repeats: int64 1 equals int32 1, the two maps differ only in
        // order, and 0.0 equals -0.0. The last value wins in each case.
        QCOMPARE(map.size(), std::size_t(5));
        const std::vector<QString> values{"int64 replaces int32", "double", "text",
                                          "same map, other order", "zero replaces it"};
        for (std::size_t i = 0; i < values.size(); ++i) {
            QCOMPARE(map.entries()[i].second.toString(), values[i]);
        }
        // A repeated key keeps its first place and its first form.
        QVERIFY(map.entries()[0].first.get<std::int32_t>());
        // Values that compare equal must hash equal, or a hashed lookup would miss them. That
        // covers integer width here and entry order in the next check.
        QCOMPARE(qHash(Value(std::int32_t(7))), qHash(Value(std::int64_t(7))));
        QCOMPARE(qHash(ab), qHash(ba));
    }

    // Decoding a map used to search its entries for every key it added.
    void largeMapDecodesQuickly()
    {
        std::vector<std::pair<Value, Value>> entries;
        const int n = 100000;
        entries.reserve(n + 1);
        for (int i = 0; i < n; ++i) {
            entries.emplace_back(Value(QStringLiteral("key-%1").arg(i)), Value(i));
        }
        // Repeats the very first key after all the others, so decoding has to find an entry 100000
        // places back and replace its value without adding a new one.
        entries.emplace_back(Value(QStringLiteral("key-0")), Value("last"));
        const QByteArray bytes = mapMessage(entries);
        QElapsedTimer timer;
        timer.start();
        const ValueMap map = StandardMessageCodec::decode(bytes).toMap();
        // Quadratic decoding took about a minute here; n log n takes a fraction of a second
        // even under the sanitizers.
        QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(map.size(), std::size_t(n));
        QCOMPARE(map.entries().front().second.toString(), QStringLiteral("last"));
        QCOMPARE(map.find(QStringLiteral("key-99999"))->toInt(), 99999);
    }

    // Nested lists that each claim about as many items as the message has bytes used to reserve
    // that much for every level at once, gigabytes for a megabyte; now the counts of all open
    // lists together must fit in the message, and the first that cannot is refused.
    void nestedCountsAreBoundedByTheMessage()
    {
        // Each level takes four bytes, one for the type and three for the count. The first list
        // claims 1048568 items with 1048572 bytes left and is accepted. The second claims 1048560
        // with 1048568 left, but the first still needs 1048567 of those, so it is refused at byte
        // 8.
        const int size = 1 << 20;
        QByteArray bytes;
        for (int level = 0; level < 256; ++level) {
            bytes.append(char(12));
            appendCount(bytes, quint32(size - 8 - 8 * level));
        }
        // Pads with nulls up to the full size, so that every count looks possible when compared
        // with the message length alone.
        bytes.append(QByteArray(size - bytes.size(), char(0)));
        try {
            StandardMessageCodec::decode(bytes);
            QFAIL("decoding should fail");
        } catch (const CodecError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("more items")), qPrintable(error.message()));
            // Refused at the second list: only the first reserved anything.
            QVERIFY2(error.message().contains(QStringLiteral("at byte 8:")), qPrintable(error.message()));
        }
    }

    void methodCallEnvelope()
    {
        const MethodCall withArgs{QStringLiteral("setTitle"), Value(ValueMap{{Value("viewId"), Value(3)}})};
        const MethodCall decoded = StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(withArgs));
        QCOMPARE(decoded.method, QStringLiteral("setTitle"));
        QVERIFY(decoded.arguments && *decoded.arguments == *withArgs.arguments);
        QCOMPARE(decoded.argumentMap().find(QStringLiteral("viewId"))->toInt(), 3);

        // A call without arguments and a call whose argument is null must remain different after
        // the round trip.
        const MethodCall noArgs = StandardMethodCodec::decodeMethodCall(
            StandardMethodCodec::encodeMethodCall(MethodCall{QStringLiteral("ping"), std::nullopt}));
        QVERIFY(!noArgs.arguments.has_value());
        const MethodCall nullArgs = StandardMethodCodec::decodeMethodCall(
            StandardMethodCodec::encodeMethodCall(MethodCall{QStringLiteral("ping"), Value()}));
        QVERIFY(nullArgs.arguments.has_value() && nullArgs.arguments->isNull());

        // The method name has to be a string, so a message starting with an integer is refused, as
        // is an empty one.
        QVERIFY_THROWS_EXCEPTION(CodecError, StandardMethodCodec::decodeMethodCall(StandardMessageCodec::encode(Value(1))));
        QVERIFY_THROWS_EXCEPTION(CodecError, StandardMethodCodec::decodeMethodCall(QByteArray()));
    }

    void resultEnvelopes()
    {
        const auto roundTrip = [](const MethodResult &result) {
            return StandardMethodCodec::decodeResult(StandardMethodCodec::encodeResult(result));
        };
        // Success without a value and success with null are separate results, and both must
        // survive.
        const MethodResult absent = roundTrip(MethodResult::success());
        QVERIFY(absent.isSuccess() && !absent.value().has_value());
        const MethodResult null = roundTrip(MethodResult::success(Value()));
        QVERIFY(null.isSuccess() && null.value() && null.value()->isNull());
        const MethodResult text = roundTrip(MethodResult::success(Value("{\"ok\":true}")));
        QCOMPARE(text.valueOrThrow().toString(), QStringLiteral("{\"ok\":true}"));

        const MethodResult error = roundTrip(MethodResult::error(
            QStringLiteral("denied"), QStringLiteral("Not allowed"), Value(ValueMap{{Value("status"), Value(403)}})));
        QVERIFY(error.isError());
        QCOMPARE(error.errorCode(), QStringLiteral("denied"));
        QCOMPARE(error.errorMessage().value_or(QString()), QStringLiteral("Not allowed"));
        QCOMPARE(error.errorDetails()->toMap().find(QStringLiteral("status"))->toInt(), 403);
        QVERIFY_THROWS_EXCEPTION(PlatformError, error.valueOrThrow());

        // Only the code is given. The missing message and details must come back as absent, not as
        // empty text or null values.
        const MethodResult bare = roundTrip(MethodResult::error(QStringLiteral("x")));
        QVERIFY(bare.isError() && !bare.errorMessage() && !bare.errorDetails());

        QVERIFY(roundTrip(MethodResult::notImplemented()).isNotImplemented());
        // No reply at all is read as "not implemented", which is how a caller learns that nobody
        // handles the channel.
        QVERIFY(StandardMethodCodec::decodeResult(std::nullopt).isNotImplemented());
        QVERIFY_THROWS_EXCEPTION(NotImplementedError, MethodResult::notImplemented().valueOrThrow());

        // The three inputs are an unknown envelope tag, an error whose code is the int32 1 instead
        // of a string, and a success whose null value is followed by a stray byte.
        QVERIFY_THROWS_EXCEPTION(CodecError, StandardMethodCodec::decodeResult(hex("02")));
        QVERIFY_THROWS_EXCEPTION(CodecError, StandardMethodCodec::decodeResult(hex("010301000000" "00")));
        QVERIFY_THROWS_EXCEPTION(CodecError, StandardMethodCodec::decodeResult(hex("000000")));
    }
};

QTEST_GUILESS_MAIN(TestStandardCodec)
#include "tst_standard_codec.moc"
