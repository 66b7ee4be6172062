// Each measured operation beside its floor, measured in the same run:
//   reading a GroupResp of 2,000 nodes      vs nlohmann's bare parse of the same text
//   writing GlobalData (2,000 nodes) back   vs nlohmann's bare dump of the same JSON tree
//   aesDecrypt of a 1 MiB envelope          vs OpenSSL alone (EVP Base64 decode + EVP decrypt) on the same bytes

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include "data/encrypt_utils.h"
#include "model/global_data.h"
#include "model/group_resp.h"

namespace {

// Makes 2,000 numbered nodes as JSON text, once, and derives the other inputs from it: a
// GlobalData for writing and a 1 MiB plaintext for decrypting. Each floor works on the same data
// as the benchmark before it, so the gap between the two rows is the cost of the project's code on
// top of the library. The inputs are made above the timing loops.
Json node(int i)
{
  Json n = Json::object();
  n["id"] = i;
  n["name"] = "東京 " + std::to_string(i);
  n["desc"] = "Tokyo line";
  n["portrait"] = "jp";
  n["area_ids"] = "1,2,3";
  n["ping_ip"] = "203.0.113." + std::to_string(i % 250);
  n["ping_value"] = 120 + i % 50;
  n["key"] = "k" + std::to_string(i);
  n["ping_type"] = 1;
  n["level"] = i % 4;
  n["type"] = 2;
  n["describe"] = "";
  n["dlrate"] = 1000;
  n["uprate"] = 500;
  n["notes"] = nullptr;
  n["tos"] = nullptr;
  n["hidden"] = 0;
  n["sort"] = i;
  n["area"] = "Asia";
  n["tags"] = "fast";
  n["status"] = 1;
  Json lines = Json::array();
  for (int l = 0; l < 2; ++l) {
    lines.push_back({{"id", i * 10 + l},
                     {"conn_address", "198.51.100.7"},
                     {"conn_port", 443},
                     {"conn_sni", "a.example"},
                     {"middle_delay", 3},
                     {"delay", 40}});
  }
  n["vpn_line_list"] = lines;
  n["weight"] = 5;
  n["groupName"] = "Asia";
  return n;
}

const std::string &groupText()
{
  static const std::string text = [] {
    Json groups = Json::array();
    for (int g = 0; g < 20; ++g) {
      Json nodes = Json::array();
      for (int i = 0; i < 100; ++i)
        nodes.push_back(node(g * 100 + i));
      groups.push_back({{"name", "group " + std::to_string(g)},
                        {"sort", g},
                        {"level", 1},
                        {"key", "g"},
                        {"portrait", "p"},
                        {"nodeList", nodes},
                        {"pingValue", 10000}});
    }
    return Json{{"list", groups}}.dump();
  }();
  return text;
}

void BM_GroupRespRead(benchmark::State &state)
{
  const std::string &text = groupText();
  for (auto _ : state) {
    GroupResp resp = GroupResp::fromJson(Json::parse(text));
    benchmark::DoNotOptimize(resp);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_GroupRespRead_Floor_BareParse(benchmark::State &state)
{
  const std::string &text = groupText();
  for (auto _ : state) {
    Json json = Json::parse(text);
    benchmark::DoNotOptimize(json);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

GlobalData bigState()
{
  GlobalData data;
  // The dereference relies on groupText() having a "list" key.
  data.tunnel.groupList = *GroupResp::fromJson(Json::parse(groupText())).list;
  data.account.token = QStringLiteral("token");
  return data;
}

void BM_GlobalDataWrite(benchmark::State &state)
{
  const GlobalData data = bigState();
  for (auto _ : state) {
    // The tree is built again on every pass here, while the floor builds it once above its loop,
    // so the gap is the cost of toJson.
    std::string text = data.toJson().dump();
    benchmark::DoNotOptimize(text);
  }
}

void BM_GlobalDataWrite_Floor_BareDump(benchmark::State &state)
{
  const Json json = bigState().toJson();
  for (auto _ : state) {
    std::string text = json.dump();
    benchmark::DoNotOptimize(text);
  }
}

const QByteArray &envelope()
{
  static const QByteArray cipher = [] {
    QByteArray plain = QByteArray::fromStdString(groupText());
    // One copy more than the whole number that fits is sure to reach 1 MiB, and the cut makes it
    // exact: a text of 700,000 bytes gives 1 + 1 = 2 copies, 1,400,000 bytes, cut to 1,048,576.
    // The cut may split a JSON value, which does not matter because the plaintext is not parsed
    // again.
    plain = plain.repeated(1 + (1 << 20) / plain.size()).left(1 << 20);
    return EncryptUtils::aesEncrypt(plain, EncryptUtils::replyPair());
  }();
  return cipher;
}

void BM_AesDecrypt(benchmark::State &state)
{
  const QByteArray &data = envelope();
  const AesKeyPair pair = EncryptUtils::replyPair();
  for (auto _ : state) {
    QByteArray plain = EncryptUtils::aesDecrypt(data, pair.key, pair.iv);
    benchmark::DoNotOptimize(plain);
  }
  // Counts the plaintext and not the longer Base64 text, as the floor does too.
  state.SetBytesProcessed(int64_t(state.iterations()) * (1 << 20));
}

// OpenSSL alone on the same envelope bytes: its Base64 decoder, then the AES-CBC decrypt.
void BM_AesDecrypt_Floor_BareEvp(benchmark::State &state)
{
  const QByteArray &text = envelope();
  // AES-128 in CBC mode reads 16 bytes of key and 16 of initialization vector through bare
  // pointers, so both must be at least that long.
  const QByteArray key = EncryptUtils::replyPair().key.toUtf8();
  const QByteArray iv = EncryptUtils::replyPair().iv.toUtf8();
  QByteArray cipher(text.size(), Qt::Uninitialized);
  QByteArray out(text.size() + 16, Qt::Uninitialized);
  for (auto _ : state) {
    const int decoded = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(cipher.data()),
                                        reinterpret_cast<const unsigned char *>(text.constData()), int(text.size()));
    // The decoder turns each closing '=' into a zero byte and counts it, so those bytes are cut
    // off here. For example, 1,398,124 characters ending in one '=' decode to 1,048,593 bytes;
    // 1,048,592 remain, a whole number of 16-byte blocks, as CBC needs.
    cipher.truncate(decoded - (text.endsWith("==") ? 2 : text.endsWith('=') ? 1 : 0));
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int n1 = 0, n2 = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                       reinterpret_cast<const unsigned char *>(iv.constData()));
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    EVP_DecryptUpdate(ctx, o, &n1, reinterpret_cast<const unsigned char *>(cipher.constData()), int(cipher.size()));
    // Back to full length for the next pass, whose decoder again writes the padding bytes that
    // truncate cut off.
    cipher.resize(text.size());
    // The update holds back the last block because it may be padding. This call strips the padding
    // and writes what is left after the n1 bytes already out.
    EVP_DecryptFinal_ex(ctx, o + n1, &n2);
    EVP_CIPHER_CTX_free(ctx);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * (1 << 20));
}

} // namespace

BENCHMARK(BM_GroupRespRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupRespRead_Floor_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalDataWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalDataWrite_Floor_BareDump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AesDecrypt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AesDecrypt_Floor_BareEvp)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
