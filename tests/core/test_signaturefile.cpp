/*
 * Checks SignatureFile::logEncoded, which reads a picture file and returns the signature text for
 * it. The text is decoded with SignatureCodec to show that the two round-trip byte for byte. An
 * empty or missing file gives empty text.
 */
#include "core/report/signaturecodec.h"
#include "core/report/signaturefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The select-signature action: a picture file becomes the signature text a report carries.
class TestSignatureFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void files_data();
    void files();
    void missingFile();
};

void TestSignatureFile::files_data()
{
    QTest::addColumn<QByteArray>("content");
    static const char picture[] = "BM\x3a\0\0\0 picture bytes";
    // sizeof minus one drops the literal's terminator but keeps its zero bytes, which a C-string
    // constructor would cut at the first one.
    QTest::newRow("picture") << QByteArray(picture, sizeof picture - 1);
    QTest::newRow("empty file") << QByteArray();
}

void TestSignatureFile::files()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sign.bmp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    const QString text = SignatureFile::logEncoded(path);
    if (content.isEmpty()) {
        // An empty file gives no text, not an encoding of zero bytes.
        QVERIFY(text.isEmpty());
        return;
    }
    const std::optional<QByteArray> decoded = SignatureCodec::decode(text);
    QVERIFY(decoded.has_value());
    QCOMPARE(*decoded, content);
}

void TestSignatureFile::missingFile()
{
    QTemporaryDir dir;
    QVERIFY(SignatureFile::logEncoded(dir.filePath(QStringLiteral("none.bmp"))).isEmpty());
}

QTEST_GUILESS_MAIN(TestSignatureFile)
#include "test_signaturefile.moc"
