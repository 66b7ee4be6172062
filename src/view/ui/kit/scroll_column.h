#pragma once

#include <QScrollArea>

class QVBoxLayout;

// A page's one scrolling column: centred, no wider than maxWidth design units, its content
// laid out top to bottom in column(); the page's background shows through.
class ScrollColumn : public QScrollArea
{
  Q_OBJECT
public:
  ScrollColumn(double maxWidth, QWidget *parent = nullptr);

  QVBoxLayout *column() const { return _column; }
  QWidget *content() const { return _content; }

private:
  QWidget *_content;
  QVBoxLayout *_column;
};
