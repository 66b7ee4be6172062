#pragma once

#include <QAbstractButton>

class QLabel;
class QPushButton;

// The card at the top of the menu column: the account's name (or "Sign in / Sign up" for the
// device account) and "ID: " with the user's eid and a Copy chip. The card itself is a button.
class UserCardView : public QAbstractButton
{
  Q_OBJECT
public:
  explicit UserCardView(QWidget *parent = nullptr);

  // Redraws from the user record: status non-zero is an account, zero the device account.
  void setUser(bool signedIn, const QString &username, const QString &eid);
  QString firstLine() const;
  QString idLine() const;
  QPushButton *copyChip() const { return _copy; }
  QSize sizeHint() const override;

signals:
  void copyRequested();

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void _elide();

  QLabel *_name;
  QLabel *_id;
  QPushButton *_copy;
  QString _nameText;
  QString _idText;
};
