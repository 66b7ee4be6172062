#pragma once

#include <QLoggingCategory>

// The text tables and the language choice (velka.l10n).
Q_DECLARE_LOGGING_CATEGORY(lcL10n)
