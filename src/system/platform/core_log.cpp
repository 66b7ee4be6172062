/*
 * Defines the core-control log category, with debug messages off by default.
 */
#include "platform/core_log.h"

Q_LOGGING_CATEGORY(lcCore, "velka.core", QtInfoMsg)
