#pragma once
#include <QString>

namespace movaro {

// The folder that holds "RepConn.ini", the configuration files and the language
// files: the executable's folder, or $MOVARO_HOME when that is set (so a read-only
// install still works). Ends with a "/".
QString programDir();
QString programFile(const QString& name);

} // namespace movaro
