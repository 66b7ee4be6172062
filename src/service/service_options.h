#pragma once

#include <QCommandLineOption>
#include <QDir>
#include <QString>

#include <cstdio>

#include "common/paths.h"
#include "platform/velka_core_name.h"

// What velka-tunnel takes on every system: the core and rule sets it runs (those it was
// installed with, unless a test names others), its own folder, and a pipe for a development run.
struct ServiceOptions
{
  QCommandLineOption core{QStringLiteral("core"), QStringLiteral("The core executable."), QStringLiteral("path"),
                          QDir(Paths::assetsBin()).filePath(VelkaCoreName::name())};
  QCommandLineOption ruleSets{QStringLiteral("rule-sets"), QStringLiteral("The folder of the local rule sets."), QStringLiteral("folder"),
                              Paths::assets() + QStringLiteral("/core/srs")};
  QCommandLineOption state{QStringLiteral("state"), QStringLiteral("The service's own folder."), QStringLiteral("folder")};
  QCommandLineOption pipe;

  explicit ServiceOptions(const QString &pipeDescription) : pipe(QStringLiteral("pipe"), pipeDescription, QStringLiteral("name")) {}
};

// Says why on standard error; yields the exit code.
inline int failWith(const QString &why)
{
  std::fprintf(stderr, "velka-tunnel: %s\n", qPrintable(why));
  return 1;
}
