/*
 * Checks the page codec in four layers: the master key derived from a passphrase, each page's IV
 * and key, the first bytes one encrypted page starts with, and whole fixture files decrypted and
 * re-encrypted page by page against their plain copies. The expected values are fixed hex strings
 * and fixture files, so any change to key derivation or page layout shows up as a mismatch. The
 * wrong-key cases show that page 1 is where a key is refused: neither inspectPageOne nor
 * decryptPage of page 1 may succeed.
 */
#include "core/dbcodec/keyderivation.h"
#include "core/dbcodec/pagecipher.h"
#include "support/dbtestfiles.h"
#include "support/testpaths.h"

#include <QTest>

using namespace DbCodec;

// The page codec against the format's own vectors and against files written by another implementation:
// every intermediate value, and whole files page by page in both directions.
class TestDbCodec : public QObject
{
    Q_OBJECT

private:
    // Turns any contiguous byte container, such as a key or an IV, into lowercase hex. This lets
    // it compare with the literal vectors below, since QByteArray::toHex writes lowercase.
    template <typename Bytes> static QByteArray hex(const Bytes& bytes)
    {
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())).toHex();
    }

    static QByteArray readFixture(const QString& name)
    {
        return DbTestFiles::readAll(TestPaths::fixture(QStringLiteral("db/") + name));
    }

    // Gives the codec a writable pointer into the array. QByteArray::data() detaches a shared copy
    // first, so the in-place work on a copy such as decrypted never reaches the array it was
    // copied from.
    static std::uint8_t* bytes(QByteArray& data) { return reinterpret_cast<std::uint8_t*>(data.data()); }

private Q_SLOTS:
    void masterKey_data()
    {
        QTest::addColumn<QByteArray>("passphrase");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("fixture key") << QByteArray("Mv7#qL2@xZ9p")
                                     << QByteArray("0219b42ae62fe7ab2b15e3cc3c1cd5fa84eaf563f0685b5bbd5542831ec86bc3");
        QTest::newRow("other key") << QByteArray("Wrong-Key-12")
                                   << QByteArray("17a1bd9e8c3df81c608e1b9194026ae006439ac0068873a77c13d5981fc45a09");
        // Only 32 passphrase bytes count: anything after them changes nothing.
        QTest::newRow("longer than 32") << QByteArray("Mv7#qL2@xZ9p").repeated(3)
                                        << hex(deriveMasterKey(QByteArray("Mv7#qL2@xZ9p").repeated(3).left(32)));
    }

    void masterKey()
    {
        QFETCH(QByteArray, passphrase);
        QFETCH(QByteArray, expected);
        // The "longer than 32" row gets its expected value from deriveMasterKey on the first 32
        // bytes. That row therefore proves only that the extra bytes are ignored, not any absolute
        // value.
        QCOMPARE(hex(deriveMasterKey(passphrase)), expected);
    }

    void pageKeyAndIv_data()
    {
        QTest::addColumn<QByteArray>("passphrase");
        QTest::addColumn<quint32>("page");
        QTest::addColumn<QByteArray>("iv");
        QTest::addColumn<QByteArray>("key");
        const QByteArray fixtureKey("Mv7#qL2@xZ9p");
        const QByteArray otherKey("Wrong-Key-12");
        QTest::newRow("page 1") << fixtureKey << 1u << QByteArray("20d7420f9c37a35dca6fe92a1c6999a9")
                                << QByteArray("a7196e9b62d3466a9c60f3b6459f6e9c708eec23fcca5e9a1acd741825a0606e");
        QTest::newRow("page 2") << fixtureKey << 2u << QByteArray("b2547aac5270eef583e1d267a725d988")
                                << QByteArray("54c0ab1f007e3d38d01d8f8cc3af3d82be6bd7c7cf6c9b3190a23de88fe0d244");
        QTest::newRow("page 3") << fixtureKey << 3u << QByteArray("a58ce66f7d76cb8ce976ddb2557499de")
                                << QByteArray("51777c0bbfb447562a2a0645634c561fd41286e8df630f2de9550f16938f7a2f");
        QTest::newRow("page 1000") << fixtureKey << 1000u << QByteArray("fca0bda904208d25dabb12dc671b89ab")
                                   << QByteArray("24f9de25f35531a9a199263c5fa59de6ecf910b80c2beb672d9b19c95eacb5eb");
        // These rows have the same IVs as the fixture-key rows for pages 1 and 1000. The IV
        // follows from the page number alone, while the page key changes with the passphrase.
        QTest::newRow("other key, page 1")
            << otherKey << 1u << QByteArray("20d7420f9c37a35dca6fe92a1c6999a9")
            << QByteArray("e233b053a7b619634f9076815d6889ad52a0d9f89f915ae2943c25658b1fd920");
        QTest::newRow("other key, page 1000")
            << otherKey << 1000u << QByteArray("fca0bda904208d25dabb12dc671b89ab")
            << QByteArray("b2fc8106026b9c0b086adf1945bf23cae856cdff5372c88daa4b793d56d75afa");
    }

    void pageKeyAndIv()
    {
        QFETCH(QByteArray, passphrase);
        QFETCH(quint32, page);
        QFETCH(QByteArray, iv);
        QFETCH(QByteArray, key);
        // pageIv takes only the page number, whereas pageKey needs both the master key and the
        // page number.
        QCOMPARE(hex(pageIv(page)), iv);
        QCOMPARE(hex(pageKey(deriveMasterKey(passphrase), page)), key);
    }

    void checkValue()
    {
        QByteArray page(1024, '\0');
        // The page is all zeros and is encrypted as page 2 in the current layout. The 32 bytes
        // compared are therefore set by key, page number and layout alone, and any change to how
        // such a page is encrypted moves them.
        encryptPage(deriveMasterKey("Mv7#qL2@xZ9p"), 2, PageOneLayout::Current, bytes(page), page.size());
        QCOMPARE(page.left(32).toHex(), QByteArray("8aa6817353c3b9762d698333d15a83b246f896c110742f45cac3e6071949f2cf"));
    }

    void fixtureFiles_data()
    {
        QTest::addColumn<QString>("encrypted");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QByteArray>("passphrase");
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("pageSize");
        QTest::newRow("A: legacy, 1024") << "fixture-A.db"
                                         << "plain-A.db" << QByteArray("Mv7#qL2@xZ9p") << int(PageOneLayout::Legacy)
                                         << 1024;
        QTest::newRow("B: current, 4096")
            << "fixture-B.db"
            << "plain-B.db" << QByteArray("Mv7#qL2@xZ9p") << int(PageOneLayout::Current) << 4096;
        // A, D and E all decrypt to the same plain-A. D differs from A only in its passphrase, and
        // E differs from A only in the page-1 layout.
        QTest::newRow("D: legacy, own key")
            << "fixture-D.db"
            << "plain-A.db" << QByteArray("Wrong-Key-12") << int(PageOneLayout::Legacy) << 1024;
        QTest::newRow("E: current, 1024")
            << "fixture-E.db"
            << "plain-A.db" << QByteArray("Mv7#qL2@xZ9p") << int(PageOneLayout::Current) << 1024;
    }

    // Decrypting page by page gives the plain copy; encrypting the plain copy gives the file back.
    void fixtureFiles()
    {
        REQUIRE_FIXTURES();
        QFETCH(QString, encrypted);
        QFETCH(QString, plain);
        QFETCH(QByteArray, passphrase);
        QFETCH(int, layout);
        QFETCH(int, pageSize);
        const QByteArray stored = readFixture(encrypted);
        const QByteArray expectedPlain = readFixture(plain);
        // Equal sizes let one offset step through both buffers at once.
        QVERIFY(!stored.isEmpty() && stored.size() == expectedPlain.size());
        const MasterKey key = deriveMasterKey(passphrase);

        const std::optional<PageOneInfo> info =
            inspectPageOne(key, reinterpret_cast<const std::uint8_t*>(stored.constData()));
        // inspectPageOne reads only the stored page 1. The layout and page size it reports must
        // agree with the row, and that layout is what re-encryption uses below.
        QVERIFY(info);
        QCOMPARE(int(info->layout), layout);
        QCOMPARE(info->pageSize, pageSize);

        QByteArray decrypted = stored;
        QByteArray reencrypted = expectedPlain;
        // Pages count from 1, so with 4096-byte pages offset 0 is page 1 and offset 4096 is page
        // 2. Each page is decrypted in place in one copy, while the plain page is encrypted in
        // place in the other.
        for (qsizetype offset = 0; offset < stored.size(); offset += pageSize) {
            const auto page = static_cast<std::uint32_t>(offset / pageSize + 1);
            QVERIFY(decryptPage(key, page, bytes(decrypted) + offset, pageSize));
            encryptPage(key, page, info->layout, bytes(reencrypted) + offset, pageSize);
        }
        QVERIFY(decrypted == expectedPlain);
        // Getting the stored bytes back shows that encryption gives the same output each time for
        // a given key, page and layout.
        QVERIFY(reencrypted == stored);
    }

    void wrongKey_data()
    {
        QTest::addColumn<QString>("encrypted");
        QTest::addColumn<QByteArray>("passphrase");
        QTest::newRow("D with the fixture key") << "fixture-D.db" << QByteArray("Mv7#qL2@xZ9p");
        QTest::newRow("A with D's key") << "fixture-A.db" << QByteArray("Wrong-Key-12");
        QTest::newRow("B with D's key") << "fixture-B.db" << QByteArray("Wrong-Key-12");
        QTest::newRow("E with D's key") << "fixture-E.db" << QByteArray("Wrong-Key-12");
        // An unencrypted database must be refused just like one under another key.
        QTest::newRow("plain database") << "plain-B.db" << QByteArray("Mv7#qL2@xZ9p");
    }

    // Page 1 is the only check of the key: it must not decrypt to anything SQLite could take as a header.
    void wrongKey()
    {
        REQUIRE_FIXTURES();
        QFETCH(QString, encrypted);
        QFETCH(QByteArray, passphrase);
        QByteArray stored = readFixture(encrypted);
        QVERIFY(!stored.isEmpty());
        const MasterKey key = deriveMasterKey(passphrase);
        QVERIFY(!inspectPageOne(key, bytes(stored)));
        // The page size is chosen from the file size: a 12288-byte file is read as 4096-byte
        // pages, and any other size as 1024-byte pages. Only page 1 is decrypted.
        const int pageSize = stored.size() == 12288 ? 4096 : 1024;
        QVERIFY(!decryptPage(key, 1, bytes(stored), pageSize));
        // The buffer is checked after the failed call. For every row, including the plain
        // database, whatever decryptPage left there must not begin with the SQLite header text.
        QVERIFY(!stored.startsWith("SQLite format 3"));
    }
};

QTEST_GUILESS_MAIN(TestDbCodec)
#include "test_dbcodec.moc"
