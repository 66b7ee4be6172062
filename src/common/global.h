#pragma once

#include <qcoro/qcorotask.h>

#include "model/global_data.h"

// The holder of the one persisted client state of the process.
class Global
{
public:
  // The one record; every controller reads and writes this same object.
  static GlobalData &data();

  // Loads the stored profile, if any, into data(). A profile that cannot be read (not
  // JSON, not an object, refused by the reader, or a sealed credential that no longer
  // opens) is kept aside beside the store and the client starts with the default record.
  static QCoro::Task<> init();

  // Starts writing data() under "profile", with the credentials sealed, and returns at once.
  static void saveProfile();

  // The stored text form of data(): credentials sealed. Throws if sealing fails.
  static Json storedForm(const GlobalData &data);
  // The inverse: credentials opened (plain ones taken as they are), then read.
  static GlobalData fromStoredForm(const Json &json);

  static void resetForTests();
};
