// The lenient record reader: arbitrary JSON read as the persisted state and the service's
// group, session and message replies. A reader may refuse a value (TypeError), never crash.
#include <cstddef>
#include <cstdint>
#include <exception>

#include <nlohmann/json.hpp>

#include "model/global_data.h"
#include "model/group_resp.h"
#include "model/msg_resp.h"
#include "model/user_session_resp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const Json json = Json::parse(data, data + size, nullptr, false);
  if (json.is_discarded()) return 0;
  try { (void)GlobalData::fromJson(json).toJson(); } catch (const std::exception &) {}
  try { (void)GroupResp::fromJson(json).toJson(); } catch (const std::exception &) {}
  try { (void)UserSessionResp::fromJson(json).toJson(); } catch (const std::exception &) {}
  try { (void)MsgResp::fromJson(json).toJson(); } catch (const std::exception &) {}
  return 0;
}
