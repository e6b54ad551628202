#pragma once
// Planning a transfer: the operation of each mapping entry decided once before
// the first row (field indexes, conversion code, constant), the date text of code
// 98, and the progress counters of a run.
#include "db/fielddef.h"
#include "transfer/runmessages.h"
#include "db/value.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace movaro {

// Conversion code of a constant entry and of a text source into a time-stamp target.
constexpr qint32 kCodeConstant = 97;
constexpr qint32 kCodeDateText = 98;

// 0-based position of the last field named exactly `aFieldName` (letter case
// counts), or -1.
int GetIndexFromFieldName(const db::FieldDefs& fields, const QString& aFieldName);

// The conversion code of a field entry from the source and target type codes.
qint32 conversionCode(int sourceType, int targetType);

// Whether entries with this code write a "[NAME]=value" log line per row.
bool codeWritesLogLine(qint32 code);

// The date at 00:00 made of the year (characters 1-4), month (5-6) and day (7-8)
// of `aVal`; further characters are ignored. Throws DbError naming the text when
// those eight characters are not digits of a valid date.
QDateTime SpecStrToDate(const QString& aVal);

// One mapping entry planned for the row loop. The planner fills the entry, the
// field indexes, the code and the constant's text; the engine adds the rest once
// it knows the INSERT's columns.
struct TransferOp {
    int entry = 0;         // 0-based mapping entry
    int source = -1;       // source field index (code 97: the constant's index among the constants)
    int target = -1;       // target field index; -1: target field missing
    qint32 code = 0;       // conversion code
    QString constantText;  // code 97: the constant as written in the entry
    int slot = -1;         // position among the INSERT's columns; -1: target field missing
    int targetType = 0;
    bool logLine = false;
    QString logPrefix;     // "[NAME]="
    db::Value constant;    // code 97: the constant as the target field takes it
    QString constantError; // code 97: why the constant does not fit the target field
    QString missingTarget; // when slot is -1: the message naming the target field it lacks
};

// The plan of one mapping: one operation per entry, in mapping order.
struct TransferPlan {
    std::vector<TransferOp> ops;
    QStringList entries;      // the mapping entries themselves, for messages

    // A field entry naming a source or target field that is not there throws
    // DbError naming the entry; a constant entry's missing target is left at -1
    // (the run fails at its first row).
    static TransferPlan build(const QStringList& mapping, const db::FieldDefs& source, const db::FieldDefs& target,
                              const RunTexts& texts = {});
};

// The progress values of a run and how they advance (32-bit, as shown).
class TransferProgress {
public:
    qint32 iMax = 0;    // row total shown
    qint32 iPos = 0;    // rows counted in completed blocks
    qint32 iPocet = 0;  // rows of the current block
    qint32 iKrok = 0;   // block size
    qint32 barMax = 0;  // progress bar maximum, set once at the start

    static constexpr qint32 kMaxBlock = 512;

    void start(qint32 reportedRows);
    // One more row copied; true when that row completed a block (iKrok + 1 rows)
    // and iPos moved on.
    bool rowDone()
    {
        ++iPocet;
        if (iMax < iPos)
            iMax = iPos;
        if (iPocet > iKrok) {
            iPos += iPocet;
            iPocet = 0;
            return true;
        }
        return false;
    }
    // After the last row: the rows of the unfinished block are counted.
    void finish();

    qint32 barPosition() const { return iPos; }
};

} // namespace movaro
