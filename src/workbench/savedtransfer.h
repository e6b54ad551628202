#pragma once
// The run set-up of a saved configuration, made without a window: the catalogue
// "RepConn.ini" and the six configuration files of one folder give both sides'
// connection parameters and statements, as the window's Open replays them.
#include "workbench/transferconfig.h"
#include "transfer/transferengine.h"

namespace movaro {

struct SavedTransfer {
    TransferConfig config;
    TransferSetup setup;           // commitEvery from the configuration
    QString sourceDescription;     // "server (driver, database): statement", for messages
    QString targetDescription;
};

// Reads the folder's configuration and catalogue, connects to both sides, opens
// the two statements for their fields (and the source's first rows), and closes
// them again: the engine opens its own connections. Throws db::DbError naming the
// file, the server or the statement at fault.
SavedTransfer loadSavedTransfer(const QString& folder);

} // namespace movaro
