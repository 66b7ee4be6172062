/*
 * Translates an update notice between JSON and UpdateResp through one key table shared by reader
 * and writer.
 */
#include "model/update_resp.h"

#include "json/record_io.h"

namespace {
// A member added to UpdateResp needs an entry here too, or operator== compares it while a trip
// through toJson and fromJson loses it.
const auto kFields = std::make_tuple(
    field("newAppVersion", &UpdateResp::newAppVersion),
    field("newAppBuild", &UpdateResp::newAppBuild),
    field("updateTitle", &UpdateResp::updateTitle),
    field("updateContent", &UpdateResp::updateContent),
    field("isForce", &UpdateResp::isForce),
    field("hasNewVersion", &UpdateResp::hasNewVersion),
    field("showDialog", &UpdateResp::showDialog),
    field("appId", &UpdateResp::appId),
    field("appUrl", &UpdateResp::appUrl));
} // namespace

UpdateResp UpdateResp::fromJson(const Json &json)
{
  return readRecord<UpdateResp>(json, kFields);
}

Json UpdateResp::toJson() const
{
  return writeRecord(*this, kFields);
}
