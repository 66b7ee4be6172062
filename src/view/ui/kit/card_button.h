#pragma once

#include "ui/kit/app_style.h"
#include "ui/kit/custom_button.h"

// A section card pressed as a whole (a row of the settings, the update card, a plan): the
// card's look (SectionCard::paint), a shade darker under the pointer or with the focus, and the
// focus ring.
class CardButton : public CustomButton
{
  Q_OBJECT
public:
  explicit CardButton(const AppStyle::CardStyle &style = AppStyle::sectionCard(), QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  AppStyle::CardStyle _style;
};
