#pragma once

#include <QString>

// The file name of the core executable: "velka_core" and the platform's executable extension.
class VelkaCoreName
{
public:
  // ".exe" on Windows, empty elsewhere.
  static QString ext();
  static QString name();
};
