#include "platform/core_service.h"

#include "util/core_process.h"

bool CoreService::available()
{
  return false;
}

bool CoreService::installed()
{
  return false;
}

std::unique_ptr<CoreProcess> CoreService::process(const QByteArray &)
{
  return nullptr;
}
