/*
 * Writes a group, its nodes and their lines as nested JSON, each level writing the next through
 * SimJson::list(). Keys appear in the order of the put() calls, because Json keeps insertion
 * order, so moving a call changes the reply text.
 */
#include "sim_group.h"

#include "sim_json.h"

using SimJson::put;

Json SimLine::toJson() const
{
  Json j = Json::object();
  put(j, "id", id);
  put(j, "conn_address", address);
  put(j, "conn_port", port);
  put(j, "conn_sni", sni);
  put(j, "middle_delay", middleDelay);
  put(j, "delay", delay);
  return j;
}

Json SimNode::toJson() const
{
  Json j = Json::object();
  put(j, "id", id);
  put(j, "name", name);
  put(j, "portrait", portrait);
  put(j, "ping_ip", pingIp);
  put(j, "ping_value", pingValue);
  put(j, "key", key);
  put(j, "ping_type", pingType);
  put(j, "level", level);
  put(j, "type", type);
  put(j, "dlrate", dlrate);
  put(j, "uprate", uprate);
  put(j, "hidden", hidden);
  put(j, "sort", sort);
  put(j, "status", status);
  // A list that is set but empty is still written, as [].
  if (lines) j["vpn_line_list"] = SimJson::list(*lines);
  put(j, "weight", weight);
  put(j, "groupName", groupName);
  return j;
}

Json SimGroup::toJson() const
{
  Json j = Json::object();
  put(j, "name", name);
  put(j, "sort", sort);
  put(j, "level", level);
  put(j, "key", key);
  put(j, "portrait", portrait);
  if (nodes) j["nodeList"] = SimJson::list(*nodes);
  return j;
}
