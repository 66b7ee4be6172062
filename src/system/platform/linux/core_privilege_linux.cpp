#include "platform/core_privilege.h"

#include <QFile>

#include <cstdint>
#include <cstring>
#include <optional>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/core_log.h"

namespace {

constexpr int kNetAdmin = 12; // CAP_NET_ADMIN
// The layout of "security.capability" (VFS_CAP_REVISION_1 to _3): a little-endian word of magic
// and flags, then pairs of permitted and inheritable words, low half first.
constexpr std::uint32_t kRevisionMask = 0xFF000000;
constexpr std::uint32_t kEffective = 0x000001;

// A capability set of this process from /proc/self/status ("CapBnd:\t000001ffffffffff").
std::optional<std::uint64_t> ownSet(const char *name)
{
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray prefix = QByteArray(name) + ':';
  for (const QByteArray &line : status.readAll().split('\n')) {
    if (!line.startsWith(prefix)) continue;
    bool ok = false;
    const std::uint64_t mask = line.mid(prefix.size()).trimmed().toULongLong(&ok, 16);
    if (ok) return mask;
  }
  return std::nullopt;
}

bool has(std::optional<std::uint64_t> set, int capability)
{
  return set && ((*set >> capability) & 1U);
}

std::uint32_t littleEndianWord(const unsigned char *bytes)
{
  return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
}

// Whether the file's capabilities raise the capability into the effective set at exec.
bool fileRaises(const QString &path, int capability)
{
  unsigned char data[24] = {};
  const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), "security.capability", data, sizeof data);
  if (size < 12) return false;
  const std::uint32_t magic = littleEndianWord(data);
  if (!(magic & kEffective)) return false;
  const int revision = int((magic & kRevisionMask) >> 24);
  if (revision < 1 || revision > 3) return false;
  // Words: magic, permitted[0], inheritable[0], permitted[1], inheritable[1] (revisions 2 and 3).
  const std::uint64_t permitted =
      std::uint64_t(littleEndianWord(data + 4)) | (revision >= 2 && size >= 20 ? std::uint64_t(littleEndianWord(data + 12)) << 32 : 0);
  return (permitted >> capability) & 1U;
}

} // namespace

bool CorePrivilege::canCreateTunnel(const QString &coreExecutable)
{
  const std::optional<std::uint64_t> bounding = ownSet("CapBnd");
  // A process that may not gain privileges (NoNewPrivs) gains no file capabilities at exec.
  const std::optional<std::uint64_t> noNewPrivs = ownSet("NoNewPrivs");
  if (::geteuid() == 0 && has(bounding, kNetAdmin)) return true;
  if (has(ownSet("CapAmb"), kNetAdmin)) return true;
  if (fileRaises(coreExecutable, kNetAdmin) && has(bounding, kNetAdmin) && !(noNewPrivs && *noNewPrivs)) return true;
  qCWarning(lcCore).noquote() << "the core cannot create its tunnel: " + coreExecutable +
                                     " carries no cap_net_admin file capability, and the client has no CAP_NET_ADMIN to pass on to it"
                                     " (sudo setcap cap_net_admin,cap_net_bind_service+ep " + coreExecutable + ")";
  return false;
}
