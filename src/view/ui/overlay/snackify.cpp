/*
 * Creates a notice with the information look; it starts itself on construction and later deletes
 * itself, so the returned pointer does not last.
 */
#include "ui/overlay/snackify.h"

SnackNotice *Snackify::show(QWidget *overlay, int durationMs, QPoint offset, const QString &subtitle, const QString &title,
                            std::function<void()> onTap, int slideMs)
{
  return new SnackNotice(overlay, getPurposeDetails(SnackPurpose::information), title, subtitle, offset,
                         SnackNotice::Timing{durationMs, slideMs}, std::move(onTap));
}
