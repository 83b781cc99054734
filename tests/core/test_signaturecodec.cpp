/*
 * Checks SignatureCodec::decode against fixed text and limit cases, and checks encode against one
 * known vector. decode returns no value at all, never a partial picture, for any text that is not
 * strict Base64 of a whole zlib stream. The only leniency is that blanks at the two ends are
 * trimmed.
 */
#include "core/report/signaturecodec.h"

#include <QTest>

#include <zlib.h>

namespace {

QString encoded(const QByteArray& picture)
{
    // compressBound gives the largest size compress2 can need, and compress2 then shrinks length
    // to what it wrote, so the truncate keeps only the stream itself.
    uLongf length = compressBound(static_cast<uLong>(picture.size()));
    QByteArray compressed(static_cast<qsizetype>(length), '\0');
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &length, reinterpret_cast<const Bytef*>(picture.constData()),
              static_cast<uLong>(picture.size()), 9);
    compressed.truncate(static_cast<qsizetype>(length));
    return QString::fromLatin1(compressed.toBase64());
}

} // namespace

// The signature text of a report: Base64 of zlib-compressed picture bytes, at most 102,400 bytes inflated.
class TestSignatureCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decode_data();
    void decode();
    void encodeFixedVector();
};

void TestSignatureCodec::decode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<QByteArray>("picture");
    // zlib level 9 of "abc", Base64: made outside this program.
    QTest::newRow("fixed vector") << QStringLiteral("eNpLTEoGAAJNASc=") << true << QByteArray("abc");
    QTest::newRow("blanks before, line end after")
        << QStringLiteral("  \teNpLTEoGAAJNASc= \r\n") << true << QByteArray("abc");
    // Blanks are trimmed only at the ends; one inside the text makes it invalid.
    QTest::newRow("blank inside") << QStringLiteral("eNpLTEoG AAJNASc=") << false << QByteArray();
    QTest::newRow("length not a multiple of 4") << QStringLiteral("eNpLTEoGAAJNASc") << false << QByteArray();
    QTest::newRow("not the Base64 alphabet") << QStringLiteral("eNpLTEoG*AJNASc=") << false << QByteArray();
    QTest::newRow("non-Latin text") << QStringLiteral("签名签名") << false << QByteArray();
    QTest::newRow("Base64 but not zlib") << QStringLiteral("QUJDRA==") << false << QByteArray();
    // The Base64 is well formed, but the stream stops before its end, so nothing is returned.
    QTest::newRow("truncated zlib stream") << QStringLiteral("eNpLTEoGAA==") << false << QByteArray();
    QTest::newRow("only blanks") << QStringLiteral("   ") << false << QByteArray();
    // Runs of 'x' compress to a short text, so these rows test the limit on inflated size and not
    // on text length. The limit itself decodes, while one byte more fails.
    const QByteArray atLimit(SignatureCodec::InflatedLimit, 'x');
    QTest::newRow("exactly the limit") << encoded(atLimit) << true << atLimit;
    QTest::newRow("one byte over the limit")
        << encoded(QByteArray(SignatureCodec::InflatedLimit + 1, 'x')) << false << QByteArray();
}

void TestSignatureCodec::decode()
{
    QFETCH(QString, text);
    QFETCH(bool, decodes);
    QFETCH(QByteArray, picture);
    const std::optional<QByteArray> decoded = SignatureCodec::decode(text);
    QCOMPARE(decoded.has_value(), decodes);
    if (decodes) {
        // The picture is compared only when decoding is expected to succeed.
        QCOMPARE(*decoded, picture);
    }
}

void TestSignatureCodec::encodeFixedVector()
{
    QCOMPARE(SignatureCodec::encode(QByteArray("abc")), QStringLiteral("eNpLTEoGAAJNASc="));
}

QTEST_APPLESS_MAIN(TestSignatureCodec)
#include "test_signaturecodec.moc"
