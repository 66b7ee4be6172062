#include "ui/kit/app_style.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

namespace AppStyle {

QColor white(int alpha)
{
  return QColor(255, 255, 255, alpha);
}

QColor black(qreal opacity)
{
  return QColor(0, 0, 0, qRound(255 * opacity));
}

Shadow cardShadow()
{
  return {black(0.04), QPointF(0, 2), 10};
}

Shadow brandGlow()
{
  QColor color = brandStart;
  color.setAlphaF(0.22f);
  return {color, QPointF(0, 8), 16};
}

CardStyle sectionCard(qreal radius)
{
  return {surface, radius, cardShadow(), brandStart};
}

ReportStyle report()
{
  return {};
}

VpnLogStyle vpnLog()
{
  return {};
}

HomeStyle home()
{
  HomeStyle style;
  style.text = onBrand;
  style.pillOutline = onBrand;
  style.pillFill = surface;
  style.pillText = textPrimary;
  style.pillHover = brandTint;
  style.trafficFill = onBrandHover;
  style.barFill = surface;
  style.barText = textPrimary;
  style.button = brandStart;
  style.buttonHover = brandHover;
  style.buttonText = onBrand;
  style.pillShadow = brandGlow();
  return style;
}

LocationStyle locations()
{
  LocationStyle style;
  style.background = surface;
  style.text = textPrimary;
  style.secondaryText = textSecondary;
  style.tileHover = brandTint;
  style.focusRing = brandStart;
  style.trackOn = brandStart;
  style.trackOff = fieldBorder;
  style.knob = surface;
  style.checkOn = brandStart;
  style.checkOff = fieldBorder;
  style.helpFill = textSecondary;
  return style;
}

SwitchRowStyle switchRow()
{
  SwitchRowStyle style;
  style.card = sectionCard(10);
  style.title = textPrimary;
  style.detail = textSecondary;
  style.trackOn = brandStart;
  style.trackOff = fieldBorder;
  style.knob = surface;
  const SettingsStyle row = settings();
  style.padding = row.rowPadding;
  style.titleFont = row.nameFont;
  style.detailFont = row.valueFont;
  return style;
}

QColor LogViewStyle::colourOf(LogEntry::Tone tone) const
{
  switch (tone) {
  case LogEntry::Tone::standardError:
    return standardError;
  case LogEntry::Tone::standardOutput:
    return standardOutput;
  case LogEntry::Tone::error:
    return error;
  case LogEntry::Tone::warning:
    return warning;
  case LogEntry::Tone::lifecycle:
    return lifecycle;
  case LogEntry::Tone::plain:
    break;
  }
  return plain;
}

LogViewStyle logView()
{
  LogViewStyle style;
  style.background = QColor(0x00, 0x00, 0x00);
  style.hint = QColor(0x9E, 0x9E, 0x9E);
  style.selection = white(40);
  style.plain = onBrand;
  style.standardError = QColor(0xE5, 0x73, 0x73);  // light red
  style.standardOutput = QColor(0x81, 0xC7, 0x84); // light green
  style.error = QColor(0xEF, 0x53, 0x50);          // red
  style.warning = QColor(0xFF, 0xB7, 0x4D);        // light orange
  style.lifecycle = QColor(0x64, 0xB5, 0xF6);      // light blue
  style.fab = brandStart;
  style.fabHover = brandHover;
  style.fabSymbol = onBrand;
  style.fontSize = 17;
  style.fabSize = 72;
  return style;
}

SpinnerStyle whiteSpinner()
{
  return {white(70), onBrand, 3};
}

ActionButtonStyle actionButton()
{
  QColor busy = brandStart;
  busy.setAlphaF(0.7f);
  return {brandStart, brandHover, busy, onBrand, 12};
}

FieldStyle field()
{
  FieldStyle style;
  style.fill = QColor(0xF2, 0xF4, 0xF7);
  style.focusFill = QColor(0xEA, 0xEF, 0xF6);
  style.text = textPrimary;
  style.hint = textSecondary;
  style.icon = textSecondary;
  return style;
}

FilledButtonStyle primaryButton()
{
  return {brandStart, brandEnd, onBrand, white(40), QColor(0x00, 0x4C, 0xA8), 30};
}

FilledButtonStyle alipayButton()
{
  return {QColor(0x16, 0x77, 0xFF), QColor(0x16, 0x77, 0xFF), onBrand, white(40), QColor(0x00, 0x4C, 0xA8), 14};
}

FilledButtonStyle wechatPayButton()
{
  return {QColor(0x07, 0xC1, 0x60), QColor(0x07, 0xC1, 0x60), onBrand, white(40), QColor(0x04, 0x7A, 0x3C), 14};
}

QColor deviceKindColour(DeviceKind kind)
{
  switch (kind) {
  case DeviceKind::windows:
    return QColor(0x00, 0x78, 0xD4); // Windows blue
  case DeviceKind::mac:
  case DeviceKind::phone:
    return QColor(0x1C, 0x1C, 0x1E); // near black
  case DeviceKind::android:
    return QColor(0x3D, 0xDC, 0x84); // Android green
  case DeviceKind::other:
    break;
  }
  return brandStart;
}

AccountStyle account()
{
  AccountStyle style;
  style.background = settingsBackground;
  style.text = textPrimary;
  style.secondaryText = textSecondary;
  style.link = brandStart;
  style.iconTint = textSecondary;
  style.pillFill = QColor(0xFF, 0xF3, 0xD6);
  style.pillText = QColor(0x8A, 0x5A, 0x00);
  style.selfBadgeFill = brandWash();
  style.selfBadgeText = brandStart;
  style.signOut = textSecondary;
  style.remove = danger;
  style.divider = divider;
  return style;
}

VipStyle vip()
{
  VipStyle style;
  style.background = pageBackground;
  style.blackGoldStart = QColor(0x2B, 0x2B, 0x33);
  style.blackGoldEnd = QColor(0x4A, 0x47, 0x55);
  style.blackGoldText = QColor(0xF3, 0xD9, 0xA4);
  style.goldStart = QColor(0xF7, 0xC9, 0x6B);
  style.goldEnd = QColor(0xE9, 0xA8, 0x3A);
  style.goldText = QColor(0x5A, 0x36, 0x00);
  style.ribbon = QColor(0xFF, 0x5A, 0x3C);
  style.ribbonText = onBrand;
  style.title = textPrimary;
  style.price = QColor(0xE5, 0x48, 0x1F);
  style.note = textSecondary;
  style.noticeFill = QColor(0xFF, 0xF7, 0xE6);
  style.noticeText = QColor(0x8A, 0x5A, 0x00);
  style.noticeIcon = QColor(0xF0, 0x9A, 0x12);
  style.cardHover = brandTint;
  return style;
}

CardRowStyle cardRow()
{
  return {};
}

AboutStyle about()
{
  return {};
}

ShareStyle share()
{
  return {};
}

MessagesStyle messages()
{
  return {};
}

PayStyle pay()
{
  return {};
}

CredentialsStyle credentials()
{
  return {};
}

LaunchStyle launch()
{
  return {};
}

SettingsStyle settings()
{
  return {};
}

QColor brandWash()
{
  QColor tile = brandStart;
  tile.setAlphaF(0.12f);
  return tile;
}

QrCodeStyle qrCode()
{
  return {QColor(0x00, 0x00, 0x00), QColor(0xFF, 0xFF, 0xFF)};
}

QString css(const QColor &colour)
{
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alpha());
}

QLinearGradient brandGradient(const QRectF &rect, Qt::Orientation orientation)
{
  QLinearGradient gradient(rect.topLeft(), orientation == Qt::Horizontal ? rect.topRight() : rect.bottomLeft());
  gradient.setColorAt(0, brandStart);
  gradient.setColorAt(1, brandEnd);
  return gradient;
}

void fillBackground(QWidget *widget, const QColor &colour)
{
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
}

void applyShadow(QWidget *widget, const Shadow &shadow)
{
  if (!shadow.color.isValid()) return;
  auto *effect = new QGraphicsDropShadowEffect(widget);
  effect->setColor(shadow.color);
  effect->setOffset(shadow.offset);
  effect->setBlurRadius(shadow.blur);
  widget->setGraphicsEffect(effect);
}

} // namespace AppStyle
