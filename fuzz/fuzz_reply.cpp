// The reply path: a body decrypted with the service's key pair (and with a wrong one), then read
// as the reply envelope.
#include <cstddef>
#include <cstdint>
#include <exception>

#include <QByteArray>

#include <nlohmann/json.hpp>

#include "data/encrypt_utils.h"
#include "model/base_resp.h"

namespace {

void readEnvelope(const QByteArray &plain)
{
  const Json envelope = Json::parse(plain.constData(), plain.constData() + plain.size(), nullptr, false);
  if (envelope.is_discarded() || !envelope.is_object()) return;
  try { (void)BaseResp<Json>::fromJson(envelope); } catch (const std::exception &) {}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
  const AesKeyPair pair = EncryptUtils::replyPair();
  readEnvelope(EncryptUtils::aesDecrypt(body, pair.key, pair.iv));
  readEnvelope(EncryptUtils::aesDecrypt(body, QStringLiteral("0123456789abcdef"), QStringLiteral("fedcba9876543210")));
  // A well-encrypted body around the input: the envelope reader sees it whole.
  readEnvelope(EncryptUtils::aesDecrypt(EncryptUtils::aesEncrypt(body, pair), pair.key, pair.iv));
  return 0;
}
