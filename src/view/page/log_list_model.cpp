/*
 * Holds the viewer's rows and brings them in line with the log through running entry numbers.
 * refresh removes what has left at the front, then appends what is new, cleaning and toning each
 * text once, so that data only looks things up.
 */
#include "page/log_list_model.h"

#include <algorithm>

#include "core/log_entry.h"

LogListModel::LogListModel(const LogViewStyle &style, QObject *parent) : QAbstractListModel(parent), _style(style) {}

qsizetype LogListModel::refresh(const QStringList &logs, quint64 firstNumber)
{
  // Rows whose entries have left the log: all of them when it starts past what is shown.
  const qsizetype gone = firstNumber <= _firstNumber ? 0 : qsizetype(std::min<quint64>(firstNumber - _firstNumber, quint64(_rows.size())));
  // Skipped when nothing has left, as the last row would be -1.
  if (gone > 0) {
    beginRemoveRows(QModelIndex(), 0, int(gone - 1));
    _rows.remove(0, gone);
    endRemoveRows();
  }
  _firstNumber = firstNumber;
  // The rows kept are the log's first entries (entries leave only at the front); the rest is new.
  const qsizetype kept = qsizetype(_rows.size());
  // With rows 10 to 14 shown and five entries from number 12, two rows leave, three are kept and
  // two are added.
  const qsizetype fresh = std::max<qsizetype>(0, logs.size() - kept);
  if (fresh > 0) {
    beginInsertRows(QModelIndex(), int(kept), int(kept + fresh - 1));
    _rows.reserve(logs.size());
    for (qsizetype i = kept; i < logs.size(); ++i) {
      QString text = LogEntry::withoutEscapes(logs[i]);
      // Read before the text is moved into the row.
      const LogEntry::Tone tone = LogEntry::toneOf(text);
      _rows.append({std::move(text), tone});
    }
    endInsertRows();
  }
  return gone;
}

QStringList LogListModel::texts() const
{
  QStringList texts;
  texts.reserve(_rows.size());
  for (const Row &row : _rows)
    texts << row.text;
  return texts;
}

int LogListModel::rowCount(const QModelIndex &parent) const
{
  // A flat list: an entry has no children.
  return parent.isValid() ? 0 : int(_rows.size());
}

QVariant LogListModel::data(const QModelIndex &index, int role) const
{
  if (!index.isValid() || index.row() >= _rows.size()) return {};
  const Row &row = _rows[index.row()];
  switch (role) {
  case Qt::DisplayRole:
    return row.text;
  case Qt::ForegroundRole:
    return _style.colourOf(row.tone);
  default:
    return {};
  }
}

Qt::ItemFlags LogListModel::flags(const QModelIndex &index) const
{
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::NoItemFlags;
}
