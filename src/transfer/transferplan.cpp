/*
 * Decides each mapping entry's operation once, before any row. build resolves names through
 * GetIndexFromFieldName, numbers constants and picks codes with conversionCode, which
 * codeWritesLogLine later classifies. SpecStrToDate parses code-98 text per row. TransferProgress
 * counts rows in blocks that start sizes and that rowDone and finish advance.
 */
#include "transfer/transferplan.h"
#include "transfer/mappingentry.h"
#include "db/dberror.h"
#include "db/fieldtype.h"

namespace movaro {

using namespace movaro::db;

int GetIndexFromFieldName(const FieldDefs& fields, const QString& aFieldName)
{
    // Scanning from the end makes the last of several equal names win.
    for (int i = int(fields.size()) - 1; i >= 0; --i)
        if (fields[i].name == aFieldName)
            return i;
    return -1;
}

qint32 conversionCode(int sourceType, int targetType)
{
    // Equal types give that type's own code, e.g. two ftInteger fields give ftInteger; differing
    // types give 0 unless text goes into a time stamp.
    qint32 code = sourceType == targetType ? targetType : 0;
    if (targetType == ftTimeStamp && sourceType == ftString)
        code = kCodeDateText;
    return code;
}

bool codeWritesLogLine(qint32 code)
{
    switch (code) {
    // Only the listed codes, 97 and 98 stay silent; any other code writes a line per row.
    case 0: case 2: case 3: case 4: case 14: case 5: case 6: case 7:
    case 9: case 10: case 11: case 8: case 12: case 15: case 17:
    case kCodeConstant: case kCodeDateText:
        return false;
    default:
        return true;
    }
}

QDateTime SpecStrToDate(const QString& aVal)
{
    auto number = [&](int from, int len, int* out) {
        if (aVal.size() < from + len)
            return false;
        int v = 0;
        for (int i = from; i < from + len; ++i) {
            const QChar c = aVal.at(i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            v = v * 10 + (c.unicode() - '0');
        }
        *out = v;
        return true;
    };
    int y = 0, m = 0, d = 0;
    QDate date;
    // Short text or a non-digit stops the chain and leaves date default-constructed and invalid;
    // QDate also rejects month 13 or day 32, so every such case reaches the throw.
    if (number(0, 4, &y) && number(4, 2, &m) && number(6, 2, &d))
        date = QDate(y, m, d);
    if (!date.isValid())
        throw DbError(QStringLiteral("'%1' is not a date written as YYYYMMDD").arg(aVal));
    return Value::naiveDateTime(date);
}

TransferPlan TransferPlan::build(const QStringList& mapping, const FieldDefs& source, const FieldDefs& target,
                                 const RunTexts& texts)
{
    TransferPlan p;
    p.entries = mapping;
    p.ops.resize(size_t(mapping.size()));
    int constants = 0;
    for (int i = 0; i < mapping.size(); ++i) {
        const QString& entry = mapping[i];
        TransferOp& op = p.ops[size_t(i)];
        op.entry = i;
        const QString part1 = RozbiText(entry, 1);
        if (part1.startsWith(QLatin1Char('#'))) {
            op.constantText = part1.mid(1);
            // Constants are counted apart from fields: entries constant, field, constant get
            // sources 0, a field index, 1.
            op.source = constants++;
            op.code = kCodeConstant;
        } else {
            op.source = GetIndexFromFieldName(source, part1);
        }
        const QString part2 = RozbiText(entry, 2);
        op.target = GetIndexFromFieldName(target, part2);
        // A constant with no target field keeps target -1 and does not fail here.
        if (op.code != kCodeConstant) {
            if (op.source < 0)
                throw DbError(runText(texts, "rsRunSourceHasNoField")
                                  .arg(i + 1).arg(entry, part1));
            if (op.target < 0)
                throw DbError(runText(texts, "rsRunTargetHasNoField")
                                  .arg(i + 1).arg(entry, part2));
            op.code = conversionCode(source[op.source].type, target[op.target].type);
        }
    }
    return p;
}

void TransferProgress::start(qint32 reportedRows)
{
    iPos = 0;
    iPocet = 0;
    iMax = reportedRows;
    barMax = iMax;
    // Block size grows with the total but is capped: 1000 rows give 21, 100000 give 2001 capped to
    // 512, and 0 gives 1.
    iKrok = qMin(iMax / 50 + 1, kMaxBlock);
}

void TransferProgress::finish()
{
    iPos += iPocet;
    // More rows than reported raise the total so the position never passes it.
    if (iMax < iPos)
        iMax = iPos;
}

} // namespace movaro
