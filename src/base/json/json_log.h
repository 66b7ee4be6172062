#pragma once

#include <QLoggingCategory>

// Conversion and decryption failures go to the developer log only (velka.json, debug).
Q_DECLARE_LOGGING_CATEGORY(lcJson)
