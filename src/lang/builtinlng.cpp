#include "lang/builtinlng.h"
#include "lang/lngunit.h"
#include <QtGlobal>

namespace movaro {

extern const char kMainLngUnit[];
extern const char kServerNameULngUnit[];
extern const char kPrVyrazLngUnit[];

namespace {

// A unit that does not evaluate is a build fault; the table test reports it, and
// the program goes on with no built-in texts rather than half of them.
QString evaluate(const char* unit, const char* module)
{
    QString value, error;
    if (!lngUnitConstant(QString::fromUtf8(unit), QString::fromLatin1(module), &value, &error)) {
        qCritical("built-in language unit %s_Lng: %s", module, qUtf8Printable(error));
        return {};
    }
    return value;
}

} // namespace

QString sMain_Lng()
{
    static const QString text = evaluate(kMainLngUnit, "Main");
    return text;
}

QString sServerNameU_Lng()
{
    static const QString text = evaluate(kServerNameULngUnit, "ServerNameU");
    return text;
}

QString sPrVyraz_Lng()
{
    static const QString text = evaluate(kPrVyrazLngUnit, "PrVyraz");
    return text;
}

QString builtInLngTable(const QString& moduleName)
{
    if (moduleName == QLatin1String("Main"))
        return sMain_Lng();
    if (moduleName == QLatin1String("PrVyraz"))
        return sPrVyraz_Lng();
    if (moduleName == QLatin1String("ServerNameU"))
        return sServerNameU_Lng();
    return {};
}

} // namespace movaro
