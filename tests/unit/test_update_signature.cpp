/*
 * Runs UpdateSignature::check over files written to a temporary directory, with signatures made on
 * the spot by the test key or by a fresh one. A table drives the length and signature cases;
 * separate tests cover a missing file, unusable keys and the output of the signing script. Calls
 * that pass no key rely on the built-in one, so the test that compares it with the test key
 * explains a failure of all the good cases.
 */
#include <QtTest>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#include <openssl/evp.h>

#include "data/update_signature.h"
#include "test_support.h"
#include "update_signer.h"

using Verdict = UpdateSignature::Verdict;
// Lets Verdict travel through the QVariant-based test table as a column. The macro specializes a
// Qt template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(Verdict)

namespace {

using UpdateSigner::Key;
using UpdateSigner::sign;
using UpdateSigner::testKey;

// A new key makes a signature that is well formed but from the wrong signer, so only verification
// can tell it apart.
Key otherKey()
{
  return UpdateSigner::newKey();
}

// The size argument works both ways: it goes in as the buffer's capacity and comes back as the
// number of bytes written.
QByteArray publicKeyOf(EVP_PKEY *key)
{
  QByteArray raw(32, '\0');
  std::size_t size = 32;
  EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(raw.data()), &size);
  return raw;
}

} // namespace

class TestUpdateSignature : public QObject
{
  Q_OBJECT

  QTemporaryDir _dir;

  // Returns an empty path when the file cannot be opened or is written only in part. The QFile
  // closes as it leaves scope, so the data is on disk before a caller uses the path.
  QString write(const QString &name, const QByteArray &data)
  {
    const QString path = _dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) return {};
    return path;
  }

private Q_SLOTS:
  // The built-in key is the test key's public half: what the simulator and the tests sign with.
  void theBuiltInKeyIsTheTestKey()
  {
    const Key key = testKey();
    QVERIFY(key);
    QCOMPARE(UpdateSignature::builtInKey(), publicKeyOf(key.get()));
  }

  // Each way a package can fail its check, beside the one that passes.
  void checksLengthAndSignature_data()
  {
    QTest::addColumn<QByteArray>("onDisk");  // the file as downloaded
    QTest::addColumn<QByteArray>("signed_"); // what the signature was made over
    QTest::addColumn<qint64>("length");      // the feed's length; -2: the file's own
    QTest::addColumn<bool>("byTheTestKey");
    QTest::addColumn<int>("signatureSize"); // 64, or the signature cut to this
    QTest::addColumn<Verdict>("verdict");

    // 300005 bytes in all. The byte changed below lies near the middle, so a check that covered
    // only the start or the end would miss it.
    const QByteArray package = QByteArray("MZ") + QByteArray(300000, '\x11') + "end";
    QByteArray tampered = package;
    tampered[150000] = '\x12';
    QTest::newRow("signed and whole") << package << package << qint64(-2) << true << 64 << Verdict::good;
    QTest::newRow("an empty package, signed") << QByteArray() << QByteArray() << qint64(0) << true << 64 << Verdict::good;
    QTest::newRow("one byte changed") << tampered << package << qint64(-2) << true << 64 << Verdict::badSignature;
    QTest::newRow("signed by another key") << package << package << qint64(-2) << false << 64 << Verdict::badSignature;
    // The signature would not match these 1000 bytes either; the expected verdict fixes that the
    // length is reported first.
    QTest::newRow("cut short") << package.left(1000) << package << qint64(package.size()) << true << 64 << Verdict::wrongLength;
    // The feed says 300004 for a file of 300005 bytes. The signature fits the file, so the length
    // alone must refuse it.
    QTest::newRow("longer than the feed says") << package << package << qint64(package.size() - 1) << true << 64 << Verdict::wrongLength;
    // Only -2 is replaced by the file's own size, so -1 reaches the check as it is.
    QTest::newRow("no length in the feed") << package << package << qint64(-1) << true << 64 << Verdict::wrongLength;
    QTest::newRow("no signature") << package << package << qint64(-2) << true << 0 << Verdict::noSignature;
    // One byte short counts as having no signature, not as a bad one.
    QTest::newRow("a signature cut short") << package << package << qint64(-2) << true << 63 << Verdict::noSignature;
  }

  void checksLengthAndSignature()
  {
    QFETCH(QByteArray, onDisk);
    QFETCH(QByteArray, signed_);
    QFETCH(qint64, length);
    QFETCH(bool, byTheTestKey);
    QFETCH(int, signatureSize);
    QFETCH(Verdict, verdict);
    const Key key = byTheTestKey ? testKey() : otherKey();
    QVERIFY(key);
    // left(64) keeps a 64-byte signature whole, left(63) drops its last byte and left(0) leaves
    // nothing.
    const QByteArray signature = sign(key.get(), signed_).left(signatureSize);
    const QString path = write(QStringLiteral("package.bin"), onDisk);
    QVERIFY(!path.isEmpty());
    QCOMPARE(UpdateSignature::check(path, length == -2 ? onDisk.size() : length, signature), verdict);
  }

  void unreadableFilesAndBadKeys()
  {
    const Key key = testKey();
    const QByteArray data("package");
    const QByteArray signature = sign(key.get(), data);
    QCOMPARE(UpdateSignature::check(_dir.filePath(QStringLiteral("absent.bin")), data.size(), signature), Verdict::unreadable);
    const QString path = write(QStringLiteral("p.bin"), data);
    // One byte short of a 32-byte key, while file, length and signature are all in order, so the
    // key alone decides the verdict.
    QCOMPARE(UpdateSignature::check(path, data.size(), signature, QByteArray(31, '\1')), Verdict::badKey);
    // Any 32 bytes make a key; one that is not the signer's does not verify.
    QCOMPARE(UpdateSignature::check(path, data.size(), signature, QByteArray(32, '\0')), Verdict::badSignature);
    // The same file and signature pass with the built-in key, which shows that the refusals above
    // came from the key argument.
    QCOMPARE(UpdateSignature::check(path, data.size(), signature), Verdict::good);
  }

  // scripts/sign-update prints what the feed's enclosure carries; the client accepts it.
  void theSigningScriptsOutputVerifies()
  {
#ifdef Q_OS_WIN
    QSKIP("scripts/sign-update is a shell script for the machine that makes the packages");
#endif
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) QSKIP("no openssl program here");
    const QByteArray data = QByteArray(70000, '\x42') + "installer";
    const QString path = write(QStringLiteral("signed-by-script.bin"), data);
    QProcess script;
    script.start(QStringLiteral(VELKA_SOURCE_DIR "/scripts/sign-update"),
                 {fixturePath(QStringLiteral("update/test-update-key.pem")), path});
    // Also false when the script could not be started, so that fails here and not at the exit
    // code.
    QVERIFY(script.waitForFinished(30000));
    QCOMPARE(script.exitCode(), 0);
    const QString line = QString::fromLatin1(script.readAllStandardOutput()).trimmed();
    // Anchored at both ends: apart from outer whitespace, the script may print nothing but this
    // line. The first group is the length, the second the base64 signature.
    static const QRegularExpression form(QStringLiteral("^length=\"(\\d+)\" sparkle:edSignature=\"([A-Za-z0-9+/=]+)\"$"));
    const QRegularExpressionMatch match = form.match(line);
    QVERIFY2(match.hasMatch(), qPrintable(line));
    // 70000 filler bytes and the 9 of "installer" make 70009.
    QCOMPARE(match.captured(1).toLongLong(), data.size());
    QCOMPARE(UpdateSignature::check(path, match.captured(1).toLongLong(), QByteArray::fromBase64(match.captured(2).toLatin1())),
             Verdict::good);
  }
};

QTEST_GUILESS_MAIN(TestUpdateSignature)
#include "test_update_signature.moc"
