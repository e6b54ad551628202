// The mapping check on PostgreSQL tables: the same pairs as on SQLite.
#include "mappingcheckcases.h"
#include "../db/servertest.h"

using namespace movaro;

TEST(MappingCheckServer, FieldPairsAndConstantsOnPostgres)
{
    auto c = test::connectTo(test::pgParams());
    test::expectCheckCases(*c, "check_src", "check_dst");
}
