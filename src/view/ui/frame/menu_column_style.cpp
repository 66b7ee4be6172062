/*
 * Builds the menu column's standard look from a shadow and a divider colour.
 */
#include "ui/frame/menu_column_style.h"

MenuColumnStyle MenuColumnStyle::standard()
{
  return {AppStyle::Shadow{QColor(0, 0, 0, 30), QPointF(2, 0), 8}, AppStyle::onBrandStrong};
}
