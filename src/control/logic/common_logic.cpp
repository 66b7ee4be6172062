/*
 * Builds the two parts as children of this object, which therefore deletes them, and passes their
 * signals on as its own.
 */
#include "logic/common_logic.h"

CommonLogic::CommonLogic(HttpApi &api, UiHost &ui, Global &global, InitializeLogics initializeLogics, QObject *parent)
    : CommonLogic(api, ui, global, std::move(initializeLogics), Timing{}, parent)
{
}

CommonLogic::CommonLogic(HttpApi &api, UiHost &ui, Global &global, InitializeLogics initializeLogics, const Timing &timing, QObject *parent)
    : QObject(parent), _check(new BaseUrlCheck(global, std::move(initializeLogics), timing, this)),
      _messages(new MessageCenter(api, ui, global, timing.nowMs, this))
{
  connect(_check, &BaseUrlCheck::changed, this, &CommonLogic::changed);
  connect(_check, &BaseUrlCheck::retryScheduled, this, &CommonLogic::retryScheduled);
  // Both parts feed the same signal, so a listener cannot tell from it which of them changed.
  connect(_messages, &MessageCenter::changed, this, &CommonLogic::changed);
}
