/*
 * Checks AES-CBC decryption first against ciphertext made with the openssl tool, which would
 * expose an error that encrypting and decrypting share, then by round trips, and last on input
 * that cannot be decrypted. aesDecrypt() has no separate error result, so the failure tests rely
 * on the returned input and the log line together.
 */
#include <QtTest>

#include "data/encrypt_utils.h"
#include "log_capture.h"

namespace {
// Made with: openssl enc -aes-128-cbc -K <hex of the key text> -iv <hex of the IV text> -base64
const QByteArray kReplyCipher("gi8Afe/7Zuj9hgUCK1ffDqTYS2GXM3ev4cjmyfmbeju1KCGu3/OoSWJ4VFlavD3a");
const QByteArray kReplyPlain("{\"code\":0,\"msg\":\"ok\",\"data\":{\"token\":\"t1\"}}");
const QByteArray kConfigCipher("+D5DzYvr4iQUKWJl2OjnzOW32c2nRM1qrBYup+swRnQ=");
const QByteArray kConfigPlain("{\"log\":{\"level\":\"info\"}}");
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
    // The key's length picks the variant: 16, 24 or 32 bytes. The IV stays at 16 bytes, the AES
    // block size, in each case.
    QTest::newRow("AES-128") << QStringLiteral("0123456789abcdef");
    QTest::newRow("AES-192") << QStringLiteral("0123456789abcdef01234567");
    QTest::newRow("AES-256") << QStringLiteral("0123456789abcdef0123456789abcdef");
  }

  void roundTripsWithEveryKeyLength()
  {
    QFETCH(QString, key);
    // The text takes 14 bytes in UTF-8, so 50 copies make 700: 43 full blocks and 12 bytes, which
    // covers chaining, padding and multi-byte characters.
    const QByteArray plain = QStringLiteral("línea 東京 ").repeated(50).toUtf8();
    const QByteArray cipher = EncryptUtils::aesEncrypt(plain, {key, QStringLiteral("fedcba9876543210")});
    QCOMPARE(EncryptUtils::aesDecrypt(cipher, key, QStringLiteral("fedcba9876543210")), plain);
  }

  // Every failure gives the input back unchanged, with one debug line.
  void failuresReturnTheInput_data()
  {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("useReplyPair");

    QTest::newRow("plain JSON envelope") << kReplyPlain << true;
    QTest::newRow("length not a multiple of 16") << QByteArray(15, 'a').toBase64() << true;
    QTest::newRow("wrong pair: bad padding") << kReplyCipher << false;
    // In CBC a changed ciphertext byte garbles its whole block on decryption, here the block that
    // ends in the padding.
    QByteArray tampered = QByteArray::fromBase64(kReplyCipher);
    tampered[tampered.size() - 1] = char(tampered.at(tampered.size() - 1) ^ 0x5a);
    QTest::newRow("tampered last block") << tampered.toBase64() << true;
    // This one decrypts with correct padding; it fails because the byte 0xff cannot occur in
    // UTF-8.
    QTest::newRow("invalid UTF-8 plaintext") << EncryptUtils::aesEncrypt(QByteArray("\xff\xfe\xfd"), EncryptUtils::replyPair()) << true;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("not Base64") << QByteArray("été!") << true;
  }

  void failuresReturnTheInput()
  {
    QFETCH(QByteArray, input);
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
    const QByteArray cipher = EncryptUtils::aesEncrypt("secret line", {config.key, other});
    // std::nullopt for the key takes the configuration key; the next check leaves out the IV
    // instead.
    QCOMPARE(EncryptUtils::aesDecrypt(cipher, std::nullopt, other), QByteArray("secret line"));
    QCOMPARE(EncryptUtils::aesDecrypt(EncryptUtils::aesEncrypt("x", {other, config.iv}), other), QByteArray("x"));
  }
};

QTEST_GUILESS_MAIN(TestEncryptUtils)
#include "test_encrypt_utils.moc"
