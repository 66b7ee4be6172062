/*
 * Defines lcJson; its debug lines stay silent unless logging rules enable them.
 */
#include "json/json_log.h"

Q_LOGGING_CATEGORY(lcJson, "velka.json", QtWarningMsg)
