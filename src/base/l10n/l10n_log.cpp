/*
 * Defines lcL10n, which lets info messages and above through by default.
 */
#include "l10n/l10n_log.h"

Q_LOGGING_CATEGORY(lcL10n, "velka.l10n", QtInfoMsg)
