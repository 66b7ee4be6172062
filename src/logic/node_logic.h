/*
 * Declares what puts the rule-set files in place and prepares the core's configuration around
 * them; both work from the one list held here by pointer.
 */
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

#include "json/json_fwd.h"

class NodeLogic : public QObject
{
  Q_OBJECT

public:
  explicit NodeLogic(QObject *parent = nullptr);
  ~NodeLogic() override;

  const Json &srsList() const;

  QCoro::Task<> initSrs();
  QCoro::Task<QByteArray> handleConfig(QByteArray text);
  static QCoro::Task<int> getAvailablePortInRange();

private:
  std::unique_ptr<Json> _srsList;
  QString _srsDirectory;
};
