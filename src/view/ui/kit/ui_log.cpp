/*
 * Defines the interface's logging category; by default debug messages are dropped.
 */
#include "ui/kit/ui_log.h"

Q_LOGGING_CATEGORY(lcUi, "velka.ui", QtInfoMsg)
