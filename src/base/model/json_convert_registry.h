#pragma once

// JsonConvertClassCollection: the record types the conversion knows by name, in the order
// in which list resolution tests them. BaseResp is not among them.

#include "json/json_convert.h"
#include "model/config_data.h"
#include "model/device_resp.h"
#include "model/global_data.h"
#include "model/group_data.h"
#include "model/group_resp.h"
#include "model/line_config_resp.h"
#include "model/line_data.h"
#include "model/login_resp.h"
#include "model/msg_data.h"
#include "model/msg_resp.h"
#include "model/node_data.h"
#include "model/order_create_resp.h"
#include "model/update_resp.h"
#include "model/user_resp.h"
#include "model/user_session_data.h"
#include "model/user_session_resp.h"
#include "model/vip_data.h"
#include "model/vip_resp.h"

#include <QStringList>

namespace JsonConvert {

using JsonConvertClassCollection =
    TypeList<ConfigData, DeviceResp, GlobalData, GroupData, GroupResp, LineConfigResp, LineData, LoginResp, MsgData,
             MsgResp, NodeData, OrderCreateResp, UpdateResp, UserResp, UserSessionData, UserSessionResp, VipData, VipResp>;

template<class... R> constexpr bool allInRegistry(TypeList<R...>)
{
  return (IsRegistered<R>::value && ...);
}
static_assert(allInRegistry(JsonConvertClassCollection{}), "every record of the list says it is in the registry");

// The registered names, in registry order.
QStringList registeredNames();

// A list of records whose type is T: the first registered X for which a list of X is a T.
template<class T, class... X> std::optional<T> _getListChildTypeIn(const Json &list, TypeList<X...>)
{
  std::optional<T> result;
  bool found = false;
  auto tryOne = [&](auto tag) {
    using R = typename decltype(tag)::type;
    if (found) return;
    if constexpr (std::is_assignable_v<T &, QList<R>>) {
      found = true;
      QList<R> records;
      records.reserve(qsizetype(list.size()));
      for (const auto &element : list) records.push_back(R::fromJson(element));
      result = std::move(records);
    }
  };
  (tryOne(std::type_identity<X>{}), ...);
  if (!found) qCDebug(lcJson).noquote() << QString::fromStdString(typeName<T>() + " not found");
  return result;
}

template<class T> std::optional<T> _getListChildType(const Json &list)
{
  return _getListChildTypeIn<T>(list, JsonConvertClassCollection{});
}

// The payload of a reply as T: taken as it is when it already is a T, resolved as a list of
// records when it is an array (whose elements must be objects), else converted leniently.
template<class T> std::optional<T> fromJsonAsT(const Json &json)
{
  if constexpr (std::is_same_v<T, Json>) {
    if (json.is_null()) return std::nullopt;
    return json;
  } else {
    if (json.is_array()) {
      for (const auto &element : json) {
        if (!element.is_object()) throw TypeError("list element is " + kindName(element) + ", not an object");
      }
      return _getListChildType<T>(json);
    }
    return convert<T>(json);
  }
}

} // namespace JsonConvert
