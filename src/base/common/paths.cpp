/*
 * Builds the asset folders from applicationDirPath(), so the QCoreApplication must exist before
 * either is asked for.
 */
#include "common/paths.h"

#include <QCoreApplication>
#include <QDir>

QString Paths::assets()
{
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/data/resources/assets"));
}

QString Paths::assetsBin()
{
  return QDir::cleanPath(assets() + QStringLiteral("/bin"));
}
