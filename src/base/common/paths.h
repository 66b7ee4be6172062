#pragma once

#include <QString>

// The installed asset folders; they depend only on where the executable lies.
class Paths
{
public:
  // <folder of the executable>/data/resources/assets
  static QString assets();
  // assets()/bin: the core executable and its companions.
  static QString assetsBin();
};
