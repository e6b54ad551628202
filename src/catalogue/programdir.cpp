/*
 * Resolves the program folder from MOVARO_HOME or else the executable's folder, normalises it to
 * end with one slash, and builds file paths inside it.
 */
#include "catalogue/programdir.h"
#include <QCoreApplication>
#include <QDir>

namespace movaro {

QString programDir()
{
    QString d = qEnvironmentVariable("MOVARO_HOME");
    if (d.isEmpty())
        d = QCoreApplication::applicationDirPath();
    d = QDir::cleanPath(d);
    return d.endsWith(QLatin1Char('/')) ? d : d + QLatin1Char('/');
}

QString programFile(const QString& name) { return programDir() + name; }

} // namespace movaro
