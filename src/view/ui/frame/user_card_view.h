#pragma once

#include <QAbstractButton>

#include "ui/frame/user_card_style.h"

class QLabel;
class QPushButton;

// The card at the top of the menu column: the account's name (or "Sign in / Sign up" for the
// device account) and "ID: " with the user's eid and a Copy chip. The card itself is a button.
class UserCardView : public QAbstractButton
{
  Q_OBJECT
public:
  explicit UserCardView(const UserCardStyle &style = UserCardStyle::standard(), QWidget *parent = nullptr);

  // Redraws: signedIn shows the account's name, otherwise the invitation to sign in.
  void setUser(bool signedIn, const QString &username, const QString &eid);
  QString firstLine() const;
  QString idLine() const;
  QPushButton *copyChip() const { return _copy; }
  QSize sizeHint() const override;

  // Its rules in the application's sheet: the name, the ID and the Copy chip, in the standard look.
  static QString sheetRules();

signals:
  void copyRequested();

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void _elide();

  UserCardStyle _style;
  QLabel *_name;
  QLabel *_id;
  QPushButton *_copy;
  QString _nameText;
  QString _idText;
};
