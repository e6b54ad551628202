#pragma once
// A fresh data module (so GetID starts at 1, as after a program start) and a
// temporary program folder for the language files, for one test.
#include "catalogue/dm1.h"
#include "catalogue/programdir.h"
#include "lang/langstate.h"
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// Readable failures: gtest prints QStrings as text, not as arrays of characters.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << "\n";
    for (const QString& s : l)
        *os << "  \"" << s.toStdString() << "\"\n";
}

namespace movaro::test {

class LangFixture {
public:
    LangFixture()
    {
        oldHome_ = qgetenv("MOVARO_HOME");
        hadHome_ = qEnvironmentVariableIsSet("MOVARO_HOME");
        qputenv("MOVARO_HOME", dir_.path().toUtf8());
        oldDm_ = DM;
        DM = &dm_;
        oldLng_ = sLngType;
    }
    ~LangFixture()
    {
        DM = oldDm_;
        sLngType = oldLng_;
        if (hadHome_)
            qputenv("MOVARO_HOME", oldHome_);
        else
            qunsetenv("MOVARO_HOME");
    }
    LangFixture(const LangFixture&) = delete;
    LangFixture& operator=(const LangFixture&) = delete;

    QString path(const QString& name) const { return programFile(name); }
    QByteArray read(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TDM& dm() { return dm_; }

private:
    QTemporaryDir dir_;
    TDM dm_;
    TDM* oldDm_ = nullptr;
    QByteArray oldHome_;
    bool hadHome_ = false;
    QString oldLng_;
};

// Rows of a language table as "id;compo;form;tag;sk;cz;" lines, in table order.
inline QStringList tableRows(db::DataSet& t)
{
    QStringList rows;
    if (!t.active())
        return rows;
    for (int i = 0; i < t.recordCount(); ++i) {
        QString line;
        for (int f = 0; f < t.fieldCount(); ++f)
            line += t.valueAt(i, f).toText() + QLatin1Char(';');
        rows << line;
    }
    return rows;
}

} // namespace movaro::test
