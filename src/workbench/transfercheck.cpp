/*
 * Gives the mapping check field definitions that are as complete as can be had. Each side's
 * statement fields are overlaid with its table's declared size, precision, NOT NULL and default,
 * read over a fresh connection. Any failure there falls back to the statement's fields.
 */
#include "workbench/transfercheck.h"
#include "db/query.h"

namespace movaro {

using namespace movaro::db;

namespace {

FieldDefs described(const ParamList& params, const QStringList& init, const QString& table, const FieldDefs& fields)
{
    FieldDefs out = fields;
    if (fields.isEmpty() || table.isEmpty())
        return out;
    try {
        // A session of its own: the window's sessions may be streaming a grid's rows.
        auto c = connectDriver(params);
        for (const QString& st : init)
            c->execute(st);
        completeFromTable(out, c->tableFields(table));
    } catch (const DbError&) {
        // Described from the statement alone.
    }
    return out;
}

} // namespace

void completeFromTable(FieldDefs& fields, const FieldDefs& table)
{
    for (FieldDef& f : fields) {
        const FieldDef* d = nullptr;
        // An exact name match wins; failing that, the first case-insensitive match is taken, so
        // "ID" still finds "id".
        for (const FieldDef& t : table)
            if (t.name == f.name) {
                d = &t;
                break;
            }
        for (const FieldDef& t : table)
            if (!d && t.name.compare(f.name, Qt::CaseInsensitive) == 0)
                d = &t;
        if (!d)
            continue;
        // A zero size or precision in the table means unknown and keeps the statement's value;
        // required and hasDefault are always taken.
        if (d->size > 0)
            f.size = d->size;
        if (d->precision > 0) {
            f.precision = d->precision;
            f.scale = d->scale;
        }
        f.required = d->required;
        f.hasDefault = d->hasDefault;
    }
}

void describeForCheck(const TransferSetup& s, FieldDefs* source, FieldDefs* target)
{
    *source = described(s.sourceParams, s.sourceInit, Query::tableOfSelect(s.sourceSql), s.sourceFields);
    *target = described(s.targetParams, s.targetInit, s.targetTable, s.targetFields);
}

MappingFindings checkTransferSetup(const TransferSetup& s)
{
    // No mapping needs no field definitions, so no connection is opened.
    if (s.mapping.isEmpty())
        return checkMapping(s.mapping, {}, {});
    FieldDefs source, target;
    describeForCheck(s, &source, &target);
    return checkMapping(s.mapping, source, target);
}

} // namespace movaro
