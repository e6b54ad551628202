#pragma once
// The mapping check of a run's set-up: both sides' fields as their tables declare
// them (NOT NULL, defaults, sizes), then the check itself. The window's check and
// movaro-transfer --check both come here.
#include "transfer/mappingcheck.h"
#include "transfer/transferengine.h"

namespace movaro {

// The fields of the two statements, completed from the definition of the table
// each reads (the source's when its statement reads one table, the target's
// table). A side that cannot be described keeps its statement's fields: the
// check then knows less, it does not fail.
void describeForCheck(const TransferSetup& s, db::FieldDefs* source, db::FieldDefs* target);

// What the definitions say of the two fields of a name laid over a statement's field.
void completeFromTable(db::FieldDefs& fields, const db::FieldDefs& table);

MappingFindings checkTransferSetup(const TransferSetup& s);

} // namespace movaro
