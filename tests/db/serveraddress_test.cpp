/*
 * Tests parseServerAddress and describeServerAddress: which address texts split into a host and a
 * port, which bad ports or brackets throw a DbError whose text contains the input, and how an
 * address is written back as text.
 */
#include "db/dberror.h"
#include "db/serveraddress.h"
#include <gtest/gtest.h>

using namespace movaro::db;

TEST(ServerAddress, AcceptedForms)
{
    // slash is the second argument of parseServerAddress and turns on the host/port form;
    // host:port still works with it, as fbhost:3050 shows, and port 0 means no port was given.
    struct Case { const char* text; bool slash; const char* host; int port; };
    const Case cases[] = {
        {"", false, "", 0},
        {"  ", false, "", 0},
        {"db.example.org", false, "db.example.org", 0},
        {"127.0.0.1:33061", false, "127.0.0.1", 33061},
        {" myhost : 5432 ", false, "myhost", 5432},
        {"[::1]:54331", false, "::1", 54331},
        {"[fe80::1]", false, "fe80::1", 0},
        {"::1", false, "::1", 0},
        {"2001:db8::7", false, "2001:db8::7", 0},
        {"fbhost/30551", true, "fbhost", 30551},
        {"[::1]/3050", true, "::1", 3050},
        {"fbhost:3050", true, "fbhost", 3050},
        {"/var/run/mysqld/mysqld.sock", false, "/var/run/mysqld/mysqld.sock", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ServerAddress a = parseServerAddress(QString::fromUtf8(c.text), c.slash);
        EXPECT_EQ(a.host, QString::fromUtf8(c.host));
        EXPECT_EQ(a.port, c.port);
    }
}

TEST(ServerAddress, BadPortsAreReportedWithTheText)
{
    // Each text must throw: a port that is empty, not a number or out of range, or a bracket left
    // open or followed by something other than a port.
    const char* bad[] = {"host:", "host:abc", "host:0", "host:65536", "host:-1", "[::1", "[::1]x", "[::1]:99999"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        try {
            parseServerAddress(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(text))) << e.text().toStdString();
        }
    }
    // Without the Firebird form a slash is part of the host (a socket path).
    EXPECT_EQ(parseServerAddress(QStringLiteral("host/3050")).host, QStringLiteral("host/3050"));
    // With the slash form on, the part after the slash must be a number.
    EXPECT_THROW(parseServerAddress(QStringLiteral("host/x"), true), DbError);
}

TEST(ServerAddress, Describe)
{
    EXPECT_EQ(describeServerAddress({QStringLiteral("h"), 5}), QStringLiteral("h:5"));
    // An IPv6 host is bracketed so its colons are not read as the port separator.
    EXPECT_EQ(describeServerAddress({QStringLiteral("::1"), 5}), QStringLiteral("[::1]:5"));
    // An empty host is described as localhost.
    EXPECT_EQ(describeServerAddress({QString(), 0}), QStringLiteral("localhost"));
}
