#pragma once
// Readable failure output for the parser tests: texts are printed as UTF-8 with line
// breaks shown as ⏎.
#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("⏎"));
    *os << '"' << shown.toStdString() << '"';
}
