// in progress
namespace movaro::db { void registerSqliteDriver() {} }
