#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

#include "page/log_view_style.h"

// The entries of the core's log as the viewer shows them: without terminal escape sequences,
// coloured by their tone. A refresh adds only what is new at the end and drops only what left
// the log at the front, so a full log of 2000 entries is not rebuilt every time.
class LogListModel : public QAbstractListModel
{
  Q_OBJECT
public:
  explicit LogListModel(const LogViewStyle &style, QObject *parent = nullptr);

  // Brings the rows in line with logs, whose first entry has the running number firstNumber
  // (CoreLogBuffer::firstNumber). Yields how many rows left at the front.
  qsizetype refresh(const QStringList &logs, quint64 firstNumber);

  // The texts shown, oldest first.
  QStringList texts() const;

  // The height of row's entry laid out width pixels wide, measured by measure once per width:
  // a refresh lays out every row again, and wrapping 2000 texts each time would stall the view.
  template<class Measure> int rowHeight(int row, int width, Measure measure) const
  {
    const Row &r = _rows[row];
    if (r.heightWidth != width) {
      r.height = measure(r.text);
      r.heightWidth = width;
    }
    return r.height;
  }

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  // Editable only so that the view opens an entry as read-only text for selecting words in it;
  // nothing is ever written back.
  Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
  struct Row
  {
    QString text;
    LogEntry::Tone tone;
    mutable int height = 0;
    mutable int heightWidth = -1; // the width height was measured for
  };

  LogViewStyle _style;
  QList<Row> _rows;
  quint64 _firstNumber = 0; // of _rows.first()
};
