#pragma once

#include <QLoggingCategory>

// Core control: starting, watching and stopping the core, stray cores, the system proxy (velka.core).
Q_DECLARE_LOGGING_CATEGORY(lcCore)
