#include <QtTest>

#include "log_capture.h"
#include "util/encrypt_utils.h"

namespace {
// Made with: openssl enc -aes-128-cbc -K <hex of the key text> -iv <hex of the IV text> -base64
const QString kReplyCipher = QStringLiteral("gi8Afe/7Zuj9hgUCK1ffDqTYS2GXM3ev4cjmyfmbeju1KCGu3/OoSWJ4VFlavD3a");
const QString kReplyPlain = QStringLiteral("{\"code\":0,\"msg\":\"ok\",\"data\":{\"token\":\"t1\"}}");
const QString kConfigCipher = QStringLiteral("+D5DzYvr4iQUKWJl2OjnzOW32c2nRM1qrBYup+swRnQ=");
const QString kConfigPlain = QStringLiteral("{\"log\":{\"level\":\"info\"}}");
} // namespace

class TestEncryptUtils : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void decryptsWhatOpensslEncrypted()
  {
    const AesKeyPair reply = EncryptUtils::replyPair();
    QCOMPARE(EncryptUtils::aesDecrypt(kReplyCipher, reply.key, reply.iv), kReplyPlain);
    // The configuration pair is the default.
    QCOMPARE(EncryptUtils::aesDecrypt(kConfigCipher), kConfigPlain);
  }

  void roundTripsWithEveryKeyLength_data()
  {
    QTest::addColumn<QString>("key");
    QTest::newRow("AES-128") << QStringLiteral("0123456789abcdef");
    QTest::newRow("AES-192") << QStringLiteral("0123456789abcdef01234567");
    QTest::newRow("AES-256") << QStringLiteral("0123456789abcdef0123456789abcdef");
  }

  void roundTripsWithEveryKeyLength()
  {
    QFETCH(QString, key);
    const QByteArray plain = QStringLiteral("línea 東京 ").repeated(50).toUtf8();
    const QString cipher = EncryptUtils::aesEncrypt(plain, {key, QStringLiteral("fedcba9876543210")});
    QCOMPARE(EncryptUtils::aesDecrypt(cipher, key, QStringLiteral("fedcba9876543210")), QString::fromUtf8(plain));
  }

  // Every failure gives the input back unchanged, with one debug line.
  void failuresReturnTheInput_data()
  {
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("useReplyPair");

    QTest::newRow("plain JSON envelope") << kReplyPlain << true;
    QTest::newRow("length not a multiple of 16") << QString::fromLatin1(QByteArray(15, 'a').toBase64()) << true;
    QTest::newRow("wrong pair: bad padding") << kReplyCipher << false;
    QByteArray tampered = QByteArray::fromBase64(kReplyCipher.toLatin1());
    tampered[tampered.size() - 1] = char(tampered.at(tampered.size() - 1) ^ 0x5a);
    QTest::newRow("tampered last block") << QString::fromLatin1(tampered.toBase64()) << true;
    QTest::newRow("invalid UTF-8 plaintext") << EncryptUtils::aesEncrypt(QByteArray("\xff\xfe\xfd"), EncryptUtils::replyPair()) << true;
    QTest::newRow("empty") << QString() << true;
  }

  void failuresReturnTheInput()
  {
    QFETCH(QString, input);
    QFETCH(bool, useReplyPair);
    LogCapture log("velka.json");
    const AesKeyPair pair = useReplyPair ? EncryptUtils::replyPair() : EncryptUtils::configPair();
    QCOMPARE(EncryptUtils::aesDecrypt(input, pair.key, pair.iv), input);
    QCOMPARE(log.count(QStringLiteral("aes decode error:")), 1);
  }

  void givenHalfReplacesOnlyThatHalf()
  {
    const AesKeyPair config = EncryptUtils::configPair();
    const QString other = QStringLiteral("ZZZZZZZZZZZZZZZZ");
    const QString cipher = EncryptUtils::aesEncrypt("secret line", {config.key, other});
    QCOMPARE(EncryptUtils::aesDecrypt(cipher, std::nullopt, other), QStringLiteral("secret line"));
    QCOMPARE(EncryptUtils::aesDecrypt(EncryptUtils::aesEncrypt("x", {other, config.iv}), other), QStringLiteral("x"));
  }
};

QTEST_GUILESS_MAIN(TestEncryptUtils)
#include "test_encrypt_utils.moc"
